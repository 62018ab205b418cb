# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a manual page from its template, run as cmake -P at build time: the date (the changelog's,
# from EPOCH) and VERSION filled in and, where the template has @KVN_FIELDS@, the field list that
# RULES (the built korvane-rules) prints for it, so that the page lists the fields the program knows.
# -DTEMPLATE=... -DOUTPUT=... -DVERSION=... -DEPOCH=... [-DRULES=...]
set(KVN_FIELDS "")
if(RULES)
  execute_process(COMMAND ${RULES} fields --format man OUTPUT_VARIABLE KVN_FIELDS
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
string(TIMESTAMP KVN_DATE "%Y-%m-%d" UTC)
set(KVN_VERSION ${VERSION})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
