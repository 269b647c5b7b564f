/*
 * Turns the reporting suites' calls into reports and sends each to the one Broadcast for its type,
 * which the accessors at the end hand out to listeners. Pointers from the caller are copied into
 * strings and vectors first, with null taken as empty.
 */
#include "Activity.h"
#include "HostReports.h"
#include "SuiteTables.h"

#include <zebcore/Strings.h>

namespace Host {

namespace {

template <typename Report>
Broadcast<Report>& ReportsOf()
{
    // One for each report type, made on first use and never destroyed, so that reports sent while
    // the process ends still have somewhere to go.
    static auto& reports = *new Broadcast<Report>;
    return reports;
}

std::u16string TextOrEmpty(const char16_t* text)
{
    // A string can't be constructed from a null pointer.
    return text ? text : u"";
}

Status PostMessage(uint32_t kind, const char16_t* title, const char16_t* text)
{
    UserMessages().Send({kind, TextOrEmpty(title), TextOrEmpty(text)});
    return Status::Ok;
}

Status ReportFrameFailure(PoolID pool, uint32_t clipID, int64_t frameTime, const FrameFormat* format,
                          const void* settings, size_t settingsSize)
{
    const auto* bytes = static_cast<const uint8_t*>(settings);
    // Without settings the range is empty, whatever size was passed.
    FrameFailures().Send({pool,
                          clipID,
                          frameTime,
                          format ? *format : FrameFormat{},
                          {bytes, bytes + (bytes ? settingsSize : 0)}});
    // FrameCache::Add does the same for a frame that arrives, so failures notify too.
    NotifyProgress();
    return Status::Ok;
}

Status ReportCodec(const char16_t* path, FourCC codec)
{
    UsageReports().Send({.kind = UsageReport::Kind::Codec, .path = TextOrEmpty(path), .codec = codec});
    return Status::Ok;
}

// The kind is a template argument so that each instance has the plain signature that the suite's
// table takes.
template <UsageReport::Kind kind>
Status ReportText(const char16_t* path, const char16_t* text)
{
    UsageReports().Send({kind, TextOrEmpty(path), TextOrEmpty(text)});
    return Status::Ok;
}

Status ReportChroma(const char16_t* path, const char* subsampling)
{
    // A named string, because ReportText gets a pointer into it.
    const std::u16string text = zebcore::string::UTF8to16(subsampling ? subsampling : "");
    return ReportText<UsageReport::Kind::Chroma>(path, text.c_str());
}

} // namespace

constinit const ErrorSuite kErrorSuite{PostMessage};

constinit const ImporterErrorReportingSuite kImporterErrorReportingSuite{ReportFrameFailure};

constinit const UsageReportingSuite kUsageReportingSuite{
    ReportCodec, ReportText<UsageReport::Kind::Note>, ReportText<UsageReport::Kind::Decoder>, ReportChroma};

Broadcast<UserMessage>& UserMessages()
{
    return ReportsOf<UserMessage>();
}

Broadcast<FrameFailure>& FrameFailures()
{
    return ReportsOf<FrameFailure>();
}

Broadcast<UsageReport>& UsageReports()
{
    return ReportsOf<UsageReport>();
}

} // namespace Host
