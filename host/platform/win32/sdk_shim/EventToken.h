// WebView2.h includes "EventToken.h"; MinGW-w64 ships that header as "eventtoken.h", which a
// case-sensitive file system does not find. Used only where no "EventToken.h" exists.
#pragma once

#include <eventtoken.h>
