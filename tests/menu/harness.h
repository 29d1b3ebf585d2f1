// Menu tests run on the console tests' headless harness.
#pragma once

#include "../console/harness.h"

namespace testing_menu = testing_console;
