// An SMPTE-style timecode. Nothing here throws: what is wrong with a value collects in its error text.
#pragma once

#include "CQelString.h"

#include <compare>

class CQelTimeCode {
public:
    enum class TextMode {
        Plain,    // 01:00:00:00
        WithRate, // 01:00:00:00 (30 fps, DropFrame)
        Short,    // without leading hours and minutes that are zero
    };

    CQelTimeCode() = default;
    // A rate of 0 means none. The fields are kept cut to 8 bits, and validated whole.
    CQelTimeCode(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames, double fps = 0,
                 bool dropFrame = false, bool negative = false);

    void SetFPS(double fps, bool dropFrame);
    void AddError(const CQelString& message);
    void Copy(const CQelTimeCode& other) { *this = other; }

    uint8_t GetHours() const { return mHours; }
    uint8_t GetMinutes() const { return mMinutes; }
    uint8_t GetSeconds() const { return mSeconds; }
    uint8_t GetFrames() const { return mFrames; }
    bool IsNegative() const { return mNegative; }
    bool IsDropFrame() const { return mDropFrame; }
    bool HasRate() const;
    double GetFPS() const { return mFPS; }
    double GetEffectiveFPS() const; // 24 when there is no rate
    bool HasError() const { return mHasError; }
    const CQelString& GetErrorText() const { return mErrorText; } // warnings too, one a line

    // Counts wrap every 24 hours. Drop frame leaves out two numbers a minute, whatever the rate.
    int32_t ToFrames() const;
    static CQelTimeCode FromFrames(int32_t frames, double fps, bool dropFrame = false);
    static uint32_t FramesPerDay(double fps, bool dropFrame);

    CQelTimeCode& operator+=(uint32_t frames);
    CQelTimeCode& operator-=(uint32_t frames);
    void AddSeconds(uint32_t seconds);
    friend CQelTimeCode operator+(CQelTimeCode a, CQelTimeCode b);
    friend CQelTimeCode operator-(CQelTimeCode a, CQelTimeCode b);

    // Equality takes the rate and the drop-frame flag into account; the order looks at the fields alone.
    bool operator==(const CQelTimeCode& other) const;
    std::weak_ordering operator<=>(const CQelTimeCode& other) const;

    uint32_t ToBCD() const; // 0xHHMMSSFF
    static CQelTimeCode FromBCD(uint32_t value);
    uint32_t ToBCDLowHours() const; // 0xFFSSMMHH
    static CQelTimeCode FromBCDLowHours(uint32_t value, double fps, bool dropFrame);
    uint32_t ToPacked() const; // the frame count, a rate code and the drop-frame flag
    static CQelTimeCode FromPacked(uint32_t value);
    static CQelTimeCode FromDecimal(int32_t value, double fps, bool dropFrame); // the digits HHMMSSFF
    static CQelTimeCode FromDecimalText(const CQelString& text, double fps, bool dropFrame);
    // The codeword of SMPTE ST 12-1, bit 0 first. Its own flags are not used.
    static CQelTimeCode FromLTC(uint64_t word, double fps, bool dropFrame, uint32_t* userBits = nullptr);

    CQelString ToString(TextMode mode = TextMode::Plain) const;
    static CQelString FormatRate(double fps);
    // Up to eight digits, after an optional sign.
    static CQelTimeCode Parse(CQelString text, double fps, bool dropFrame);
    // What ToString writes, plain or with the rate. A rate in the text holds over the one given.
    static CQelTimeCode ParseFormatString(const CQelString& text, double fps, bool dropFrame);
    static CQelString ConcatText(const char* prefix, const CQelString& text) { return prefix + text; }

private:
    static CQelTimeCode FromCount(int64_t count, double fps, bool dropFrame);
    int64_t CountAt(double fps) const;
    int64_t EffectiveCount() const { return CountAt(GetEffectiveFPS()); }
    void Advance(int64_t frames);
    void ValidateFrames(uint32_t minutes, uint32_t seconds, uint32_t frames);
    void WarnOfDropFrameRate();

    bool mNegative = false;
    uint8_t mHours = 0;
    uint8_t mMinutes = 0;
    uint8_t mSeconds = 0;
    uint8_t mFrames = 0;
    bool mDropFrame = false;
    bool mHasError = false;
    double mFPS = 0;
    CQelString mErrorText;
};
