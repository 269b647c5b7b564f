// How a RAW clip is to be developed. The host keeps one of these records with the clip, sends it back with
// every frame request and passes it to the decoder. The first field tells the two apart.
#pragma once

#include <cstdint>

enum class SourceSettingsType : uint32_t { ProResRaw = 1, CanonRaw = 2 };

struct CanonRawSettings {
    static constexpr SourceSettingsType kType = SourceSettingsType::CanonRaw;
    static constexpr char16_t kEffectName[] = u"QZ.ORVX CanonRaw.SourceSettings";

    SourceSettingsType type = kType;
    int32_t colorTemperature = 5600; // kelvin
    float tint = 0;
    float exposure = 0;      // stops
    uint32_t colorSpace = 1; // counts the dialog's list from 1
    uint32_t gamma = 5;      // a code of the dialog's gamma list
    uint32_t sensitivity = 200;
    int32_t asShotColorTemperature = 5600;
    float asShotTint = 0;
    uint32_t asShotColorSpace = 1;
    uint32_t asShotGamma = 5;

    // With the camera's white balance, and everything else that the user can change at its default.
    CanonRawSettings AsShot() const
    {
        const CanonRawSettings defaults;
        CanonRawSettings settings = *this;
        settings.colorTemperature = asShotColorTemperature;
        settings.tint = asShotTint;
        settings.exposure = defaults.exposure;
        settings.colorSpace = defaults.colorSpace;
        settings.gamma = defaults.gamma;
        return settings;
    }

    bool operator==(const CanonRawSettings&) const = default;
};
static_assert(sizeof(CanonRawSettings) == 44);

struct ProResRawSettings {
    static constexpr SourceSettingsType kType = SourceSettingsType::ProResRaw;
    static constexpr char16_t kEffectName[] = u"QZ.ORVX ProResRaw.SourceSettings";

    SourceSettingsType type = kType;
    float exposure = 0;      // stops
    uint32_t colorSpace = 1; // counts the dialog's list from 1

    bool operator==(const ProResRawSettings&) const = default;
};
static_assert(sizeof(ProResRawSettings) == 12);
