#pragma once
// Kept for the tests of the windows until they include the testing library's header directly.
#include "platform/tmex/testing/scripted_port.h"
