# Run as a script after the LV2 manifest is written:
#   cmake -DTTL=<bundle>/dsp.ttl -DEMAIL=<address> -P Lv2Mailbox.cmake
#
# The framework writes the company address into foaf:mbox as it stands. A bare
# address is a relative URI there, which hosts resolve against the bundle's
# folder ("file:///…/Gloomwick.lv2/hello@…"); the mailbox must be a mailto: URI.
file (READ "${TTL}" text)
string (REPLACE "foaf:mbox <${EMAIL}>" "foaf:mbox <mailto:${EMAIL}>" fixed "${text}")
if (NOT fixed STREQUAL text)
    file (WRITE "${TTL}" "${fixed}")
endif()
