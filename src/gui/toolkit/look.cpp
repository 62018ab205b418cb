// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/toolkit/look.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

namespace kvn::ui {

namespace {

// Fusion, with group captions on the frame line, so that rows placed 16 pixels down clear them.
// A proxy style does this without the style-sheet machinery, which would polish every widget of
// every window.
class GroupCaptionStyle : public QProxyStyle {
 public:
  GroupCaptionStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                       const QWidget* w) const override {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
    if (cc != CC_GroupBox || !box) return QProxyStyle::subControlRect(cc, opt, sc, w);
    const int lineY = opt->fontMetrics.height() / 2;
    switch (sc) {
      case SC_GroupBoxLabel: {
        const int width = opt->fontMetrics.horizontalAdvance(QString(box->text).remove('&'));
        return {8, 0, width + 4, opt->fontMetrics.height()};
      }
      case SC_GroupBoxFrame:
        return opt->rect.adjusted(0, lineY, 0, 0);
      case SC_GroupBoxContents:
        return opt->rect.adjusted(1, lineY + 1, -1, -1);
      default:
        return QProxyStyle::subControlRect(cc, opt, sc, w);
    }
  }

  void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                          const QWidget* w) const override {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
    if (cc != CC_GroupBox || !box) return QProxyStyle::drawComplexControl(cc, opt, p, w);
    const QRect label = subControlRect(cc, opt, SC_GroupBoxLabel, w);
    p->save();
    p->setClipRegion(QRegion(opt->rect) - label);
    p->setPen(opt->palette.color(QPalette::Mid));
    p->drawRect(subControlRect(cc, opt, SC_GroupBoxFrame, w).adjusted(0, 0, -1, -1));
    p->restore();
    drawItemText(p, label, Qt::AlignCenter | Qt::TextShowMnemonic, opt->palette,
                 opt->state & State_Enabled, box->text, QPalette::WindowText);
  }

  // Every menu bar makes its overflow button at once, and Fusion loads that button's picture from
  // an image file, which starts the image format plugins: a drawn chevron costs far less.
  QIcon standardIcon(StandardPixmap sp, const QStyleOption* opt, const QWidget* w) const override {
    if (sp != SP_ToolBarHorizontalExtensionButton) return QProxyStyle::standardIcon(sp, opt, w);
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(opt ? opt->palette.color(QPalette::ButtonText) : QColor(Qt::black), 1.5));
    for (const qreal x : {4.5, 8.5}) p.drawPolyline(QPolygonF({{x, 4}, {x + 3.5, 8}, {x, 12}}));
    return QIcon(pm);
  }
};

}  // namespace

QStringList lookFaces() {
#ifdef _WIN32
  // The face the fixed pixel layout was made for, which every Windows has: its bitmap face of
  // 8 points, 11 pixels high. A Wine prefix made by wineboot alone on Debian lacks it, as it lacks
  // all of Wine's own fonts, and Wine would draw in a small serif face: there the next faces stand
  // in at the same pixel size. Wine's Tahoma where Wine's fonts are installed, then the host's
  // faces that Wine offers through fontconfig, the one the Linux build uses first.
  return {QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma"),
          QStringLiteral("Liberation Sans"), QStringLiteral("Arial")};
#else
  // Linux lacks that font: a narrow sans serif at 11 pixels keeps the captions within the layout.
  return {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")};
#endif
}

void applyLook() {
  // The menus always belong to the window. Asking the desktop for a global menu bar costs a D-Bus
  // round trip at the creation of every menu bar.
  QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  QApplication::setStyle(new GroupCaptionStyle);
  // A list shows its selection in the highlight colours also when the focus has gone to an edit or
  // another window is active, as a Windows list box does: the entry being edited stays marked.
  // Qt's palette for Windows greys the selection out there.
  QPalette selection;
  for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
    selection.setColor(QPalette::Inactive, role,
                       QApplication::palette().color(QPalette::Active, role));
  }
  QApplication::setPalette(selection);
  QFont font;
  font.setFamilies(lookFaces());
  font.setPixelSize(11);
#ifdef _WIN32
  font.setStyleHint(QFont::SansSerif, QFont::PreferBitmap);
#else
  font.setStyleHint(QFont::SansSerif);
#endif
  QApplication::setFont(font);
}

}  // namespace kvn::ui
