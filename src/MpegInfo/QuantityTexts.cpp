/*
 * Converts raw counts, seconds and bytes to text; the forms that go through NumberFormat come back
 * right-aligned in 20 characters.
 */
#include "MpegInfo/QuantityTexts.h"

#include "MpegInfo/NumberFormat.h"

std::string CommaText(int64_t count)
{
    return FormatNumberN(static_cast<long double>(count), 20, 0);
}

std::string MinutesText(int64_t seconds)
{
    return FormatNumberN(seconds / 60.0L, 20, 1);
}

std::string KiloBytesText(int64_t bytes)
{
    return std::to_string(bytes / 1024);
}

std::string KiloBytesCommaText(int64_t bytes)
{
    // 1536 bytes are 1.5 and round to 2, where KiloBytesText gives 1.
    return FormatNumberN(bytes / 1024.0L, 20, 0);
}

std::string MegaBytesText(int64_t bytes)
{
    return FormatNumberF(bytes / 1048576.0L, 20, 1);
}
