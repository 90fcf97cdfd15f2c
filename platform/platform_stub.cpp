// platform_stub.cpp - placeholder until the display service lands.
#include "platform/platform.h"
