#pragma once
// Lets every pending window message through once, then returns.

#include "platform/gui/application.h"
