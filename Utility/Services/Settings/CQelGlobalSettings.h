// Where the library's application keeps its files, the user's settings, and the lookups built on the two.
// Only the LUT operations lock; the project path and the burn-in presets are for one thread at a time.
#pragma once

#include "CQelCompactArray.h"
#include "CQelIndex.h"
#include "CQelList.h"
#include "CQelMutex.h"
#include "CQelStorageValidated.h"

#include <Windows/FileSystem.h>

#include <array>
#include <set>

namespace Tessel {

class CQelGlobalSettings {
public:
    using TextList = CQelCompactArray<CQelString>;

    // Each ends with a backslash.
    struct SFolders {
        CQelString application, dictionary, resources, product, userInterface, lookExamples, looks;
        CQelString user, jobs, log, settings;
    };

    // Each in the order of searching.
    struct SSearchFolders {
        TextList luts, burnIns, scripts, outputs;
    };

    enum class Preset {
        Crop,
        RenderSizes,
        Resample,
        AspectRatio,
        ZoomSteps,
        Overlays,
        ColorRanges,
        Resolutions,
        AnnotationColors,
        FilmTypes,
        DefaultLook
    };
    static constexpr size_t kPresetCount = static_cast<size_t>(Preset::DefaultLook) + 1;

    // What tells the two eyes of a stereo pair apart in their file names.
    struct SStereoNaming {
        CQelString first;
        CQelString second;
    };

    struct SLumaWeights {
        float red, green, blue;
    };

    // Rows for R, G and B of the factors of Y, U and V and a constant; full range, with U and V around 0.5.
    using YUVMatrix = std::array<double, 12>;

    static CQelGlobalSettings& GetInstance();

    // Creates the user's log and settings folders, but doesn't load the settings.
    CQelGlobalSettings() { Init(); }

    const CQelString& GetDisplayName() const { return mDisplayName; }
    const SFolders& GetFolders() const { return mFolders; }
    const SSearchFolders& GetSearchFolders() const { return mSearchFolders; }
    CQelStorageValidated& GetUserSettings() { return *mUserSettings; }
    // The user's copy where there is one, else the application's, whether or not that exists.
    const CQelString& GetPresetFile(Preset preset) const { return mPresetFiles[static_cast<size_t>(preset)]; }
    // A rule whose names contain another rule's comes before it.
    const CQelList<SStereoNaming>& GetStereoNamings() const { return mStereoNamings; }

    // Narrows the processor's features to those that the user's settings name, if they name any.
    void RestrictCpuFeatures();

    const CQelString& GetProjectPath() const { return mProjectPath; }
    // Always writes the setting; true when the path is a different one.
    bool SetProjectPath(CQelString path);

    // Of files with one name, the first that is found wins.
    void RescanLUTs();
    void ScanLUTFolder(const CQelString& folder);
    TextList GetLUTNames();
    // A ".cube" may be served by an ".itx". A name that isn't indexed is resolved against the base folder.
    CQelString FindLUT(CQelString name, const CQelString& baseFolder);

    // The path comes back as it is when no script folder holds it.
    CQelString FindScript(const CQelString& path) const;
    const TextList& GetBurnInPresets();

    const SLumaWeights& GetYUVCoefficients() const;
    std::unique_ptr<YUVMatrix> GetYUVMatrix() const;

private:
    void Init();
    void InitFolders();
    void InitSearchFolders();
    void AddUserAndApplicationFolders(TextList& list, const char* subFolder) const;
    void LoadStereoNamings();
    void AddStereoNaming(SStereoNaming rule);
    void ScanLUTTree(const CQelString& folder, std::set<Windows::FileID>& visited);

    const CQelString mDisplayName = "Tessel";
    SFolders mFolders;
    SSearchFolders mSearchFolders;
    std::unique_ptr<CQelStorageValidated> mUserSettings;
    std::array<CQelString, kPresetCount> mPresetFiles;
    CQelList<SStereoNaming> mStereoNamings;
    CQelString mProjectPath;
    TextList mBurnInPresets;

    CQelMutex mLUTLock;
    CQelDeletingIndex<CQelString> mLUTPathOfName;
};

} // namespace Tessel
