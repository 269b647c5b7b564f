// What the sample descriptions of a DNxHD or DNxHR track say about its coding. It serves decoding by the
// host's DNx codec: on a host without one, every question answers false or 0.
#pragma once

#include <Ostrel/BinaryData.h>
#include <Pondrel/IQTTrack.h>

#include <string_view>

namespace Tarquil {

class AvidQTMetaHelper {
public:
    explicit AvidQTMetaHelper(QT::TrackRef track);

    bool GotAllData() const { return mGotAllData; }
    bool GetIsDNxHR() const;
    bool GetColorRangeFlag() const;
    bool IsADHRVersion1() const;
    bool IsADHRVersion2() const;

    // Without all the data, these report an assertion and answer false.
    bool GetHasAlpha() const;
    bool IsDNxHRAlphaPremultiplied() const;

    // Without all the data, these report an assertion and raise the host's contract violation.
    int32_t GetDNxHDCompressionID() const;
    bool GetAllImageDescriptionsIdentical() const;
    bool GetIsRGB() const;
    bool GetIsDeep() const;
    bool GetHasFields() const;
    void TraceData() const;

private:
    // Both answer whether the host has the codec.
    bool ExpectData(std::string_view query) const;
    bool RequireData(std::string_view query) const;

    QT::TrackRef mTrack;
    bool mHostHasCodec;
    // Each empty when its extension is absent. No question depends on 'APRG', so it is never read.
    Ost::BinaryData mARES;
    Ost::BinaryData mACLR;
    Ost::BinaryData mAPRG;
    Ost::BinaryData mADHR;
    bool mGotAllData = false;
};

// DNxHD has no alpha of its own; a plane, or a second frame, may follow the frame in each sample.
enum class DNxHDAlphaType { None, Uncompressed, Compressed };

DNxHDAlphaType GetDNxHDAlphaType(const QT::SampleRecord& sample, const AvidQTMetaHelper& meta, int32_t width,
                                 int32_t height);

} // namespace Tarquil
