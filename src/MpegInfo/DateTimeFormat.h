#pragma once
// Date-time values (TDateTime: days since 1899-12-30, the fraction being the time of day)
// and their texts by Qt-style patterns, in plain C++.

#include "MpegInfo/TextHelpers.h"

#include <string>
#include <string_view>

// The date-time of a calendar date and a time of day, in value; false (value untouched)
// when the date is no real one or a time field is out of range.
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       TDateTime& value);
// The same, raising EConvertError("Invalid argument to date encode") for a bad date or time.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0);
// The current local date and time.
TDateTime NowDateTime();

// Formats value by a Qt date/time pattern:
//   d dd ddd dddd   day, day with two digits, short and long English day name
//   M MM MMM MMMM   month, month with two digits, short and long English month name
//   yy yyyy         year with two or four digits
//   h hh H HH       hour (h and hh count 1-12 when the pattern holds an AM/PM marker)
//   m mm s ss       minute and second, without or with a leading zero
//   z zzz           milliseconds
//   AP A ap a       AM/PM marker, upper or lower case
//   t               time zone: nothing, since the value carries no zone
//   '...'           quoted literal text; '' is a single quote
// Every other character is copied. The time is rounded to whole milliseconds.
std::string FormatDateTime(std::string_view pattern, TDateTime value);
// text quoted so that FormatDateTime copies it literally.
std::string QuoteDateTimeLiteral(std::string_view text);
