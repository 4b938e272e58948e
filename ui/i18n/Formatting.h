#pragma once
// All formatting of times, durations and numbers in one include.

#include "ui/i18n/DateTimeInput.h"
#include "ui/i18n/Durations.h"
#include "ui/i18n/Numbers.h"
#include "ui/i18n/TimeAxisLabels.h"
#include "ui/i18n/ZoneTime.h"
