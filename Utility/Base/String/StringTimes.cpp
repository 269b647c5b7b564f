// CQelString: the texts of dates, times and timecodes.
#include "CQelString.h"
#include "CQelTime.h"
#include "CQelTimeCode.h"

CQelString CQelString::ToString(const CQelTime& value, bool local)
{
    return local ? value.ToLocaleDateTimeString() : value.ToUTCString();
}

CQelString CQelString::ToString(const CQelTimeCode& value)
{
    return value.ToString();
}

// Reads the text as UTC, the form that ToString writes with local false. Text that can't be read
// leaves out as it was.
bool CQelString::ToTime(CQelTime& out) const
{
    const CQelTime time = CQelTime::Parse(*this);
    if (time.IsValid()) out = time;
    return time.IsValid();
}

CQelString CQelString::MakeTimeStampSuffix()
{
    const CQelTime now = CQelTime::Now();
    CQelString suffix = "_d" + now.ToLocaleDateString() + "_t" + now.ToLocaleTimeString();
    // A locale's date and time often hold slashes and colons, which Windows refuses in file names.
    suffix.MakeSafeName('-');
    return suffix;
}
