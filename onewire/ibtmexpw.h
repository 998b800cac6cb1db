#pragma once
// The eight entry points of the 1-Wire driver library, under the name the 1-Wire layer uses for
// them; the library declares them itself.

#include "platform/tmex/tmex_api.h"
