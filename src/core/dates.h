// Dates as the program counts and writes them: a date value on the local
// clock, and patterns filled with its fields.
#pragma once

#include <cstdint>

#include "platform/system.h"

namespace orvel {

// Seconds since 1970-01-01 00:00:00 counted on the local clock: the local
// date and time encoded as if they were UTC. -1 outside 1970-01-01 00:00:00
// to 2038-01-19 03:14:07.
using DateValue = std::int32_t;
inline constexpr DateValue kNoDate = -1;

DateValue EncodeDateValue(const LocalDateTime& time);
// The fields of a date value; all zero for kNoDate.
LocalDateTime DecodeDateValue(DateValue value);

DateValue CurrentDateValue(System& system);

// Replaces the tokens %yyyy %mm %dd %hh %ii %ss (any letter case) by the
// fields of the date value; everything else is copied.
Text FillDatePattern(TextView pattern, DateValue value);

// A field of a date (a month, an hour, ...) as two digits: "07".
Text TwoDigits(int value);

}  // namespace orvel
