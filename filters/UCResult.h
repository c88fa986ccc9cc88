#pragma once
// Result codes of the filter engine. 0 is success; failures are 2000 and above. The same numbers
// travel from the filters through the host to the caller.

constexpr int UCR_SUCCESS = 0;
constexpr int UCR_OUT_OF_MEMORY = 2000;
constexpr int UCR_UNKNOWN_COMMAND = 2001;
constexpr int UCR_NO_ANALYSIS = 2003;         // analysis asked of a filter that has none
constexpr int UCR_NO_FILTER = 2004;           // unknown id or creation failed
constexpr int UCR_CANCEL_REQUESTED = 2005;    // only between host and filter
constexpr int UCR_BAD_ARGUMENT = 2006;
constexpr int UCR_REFUSED = 2007;             // the callback refused an event
constexpr int UCR_CANNOT_BAND = 2008;
constexpr int UCR_DESTINATION_TOO_SMALL = 2009;
constexpr int UCR_NO_DESTINATION = 2010;
constexpr int UCR_FORMAT_NOT_ACCEPTED = 2011;
constexpr int UCR_NO_LINES_LEFT = 2012;
constexpr int UCR_BAD_FIRST_STRIP = 2013;
constexpr int UCR_NO_STATE = 2100;
constexpr int UCR_NO_HOST = 2101;
constexpr int UCR_UNSUPPORTED = 2102;
constexpr int UCR_STATISTIC_FAILED = 2103;
constexpr int UCR_NO_WORK_BUFFER = 2105;
constexpr int UCR_STRIP_WITHOUT_PIXELS = 2106;
constexpr int UCR_STOPPED = 2107;             // the progress report asked the filter to stop
constexpr int UCR_NO_PARAMETERS = 2108;
constexpr int UCR_NO_ANALYSIS_DATA = 2110;
constexpr int UCR_NULL_DESCRIPTOR = 2112;
constexpr int UCR_FORMAT_MISMATCH = 2113;
constexpr int UCR_NO_INNER_FILTER = 2114;
constexpr int UCR_ANALYSIS_DATA_USED = 2115;
constexpr int UCR_NO_SECOND_IMAGE = 2116;
