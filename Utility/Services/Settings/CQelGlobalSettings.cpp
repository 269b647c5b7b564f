/*
 * Settles at construction where the application's and the user's files lie, then answers lookups
 * from that. Init fills mFolders first, because the settings store, the preset files, the search
 * folders and the stereo namings are all derived from it. The LUT index and the burn-in presets
 * are filled later, when first asked for, from the search folders. Processor features are narrowed
 * during Init, and GetYUVMatrix picks its copy routine by what remains enabled.
 */
#include "CQelGlobalSettings.h"

#include "CQelCpuFeatures.h"
#include "CQelFileFind.h"
#include "CQelProfilingManager.h"
#include "QelCopyKernels.h"
#include "QelFileSystem.h"
#include "QelPaths.h"
#include "QelProcess.h"

#include <zebcore/FileSupport.h>

namespace Tessel {
namespace {

using zebcore::filesupport::Dir;

constexpr const char* kUserSubFolder = R"(Orvex\Tessel\9.0)";
constexpr const char* kUserSettingsFile = "settings/User_Settings.xml";
constexpr const char* kUserSettingsRoot = "values";
constexpr const char* kLogFile = "logs/Tessel.log";
constexpr const char* kStereoNamingFile = "settings/StereoNaming.dulsk";

// In the order of Preset.
constexpr std::array kPresetFileNames{
    "settings/Crop.dulsk",        "settings/RenderSizes.dulsk", "settings/Resample.dulsk",
    "settings/AspectRatio.dulsk", "settings/ZoomSteps.dulsk",   "settings/Overlays.dulsk",
    "settings/ColorRanges.dulsk", "settings/Resolutions.dulsk", "settings/AnnotationColors.dulsk",
    "settings/FilmTypes.dulsk",   "settings/Default.look",
};
// The array takes its size from its entries, so a Preset added without a file name stops the
// build. The order of the two isn't checked.
static_assert(kPresetFileNames.size() == CQelGlobalSettings::kPresetCount);

constexpr const char* kCpuFeaturesKey = "System.CPU.Features";
constexpr const char* kProjectPathKey = "Timeline.ProjectPath";
constexpr const char* kLumaWeightsKey = "ColorTransforms.YUV.Coefficients";
constexpr std::array kLUTPathKeys{"ColorTransforms.LUTPath1", "ColorTransforms.LUTPath2"};

constexpr std::array kFeaturesAlwaysOff{QelCpuFeature::SSE42,  QelCpuFeature::SSE4A, QelCpuFeature::AES,
                                        QelCpuFeature::POPCNT, QelCpuFeature::UAL,   QelCpuFeature::RDTSCP,
                                        QelCpuFeature::RDRAND};

// By the value of the setting.
constexpr CQelGlobalSettings::SLumaWeights kLumaWeights[]{
    {0.299F, 0.587F, 0.114F},    // ITU-R BT.601
    {0.212F, 0.701F, 0.087F},    // SMPTE 240M
    {0.2125F, 0.7154F, 0.0721F}, // ITU-R BT.709
    {0.30F, 0.59F, 0.11F},       // FCC
};

CQelString CommonLUTFolderIn(const Dir& parent)
{
    return CQelString::FromUTF16(Dir(Dir(Dir(parent, u"Orvex"), u"Common"), u"LUTs").FullPath());
}

// Blank entries are dropped and the others get a trailing backslash: "C:\A; ;D:\B;" adds "C:\A\"
// and "D:\B\".
void AddFolderList(CQelGlobalSettings::TextList& list, CQelString folders)
{
    for (CQelString folder; folders.ExtractToken(";", folder);) {
        folder.Trim();
        if (!folder.IsEmpty()) list.Add(WithTrailingBackslash(folder));
    }
}

// What a relative folder holds would depend on the working folder.
// Normalised, so that the paths found in it are spelled in one way; nothing when it is not absolute.
std::optional<CQelString> SearchableFolder(CQelString folder)
{
    folder.NormalizePath();
    return IsAbsolutePath(folder) ? std::optional(std::move(folder)) : std::nullopt;
}

} // namespace

CQelGlobalSettings& CQelGlobalSettings::GetInstance()
{
    // Built on the first call, and only once even when threads race for it. Nothing that Init
    // calls may call GetInstance, since entering the initialisation again is undefined.
    static CQelGlobalSettings instance;
    return instance;
}

void CQelGlobalSettings::Init()
{
    InitFolders();
    CreateFolderTree(mFolders.log);
    CreateFolderTree(mFolders.settings);
    mUserSettings =
        std::make_unique<CQelStorageValidated>(mFolders.user + kUserSettingsFile, kUserSettingsRoot,
                                               /*writeEmptyValues=*/true);
    // Reads mUserSettings, so it has to follow the line that creates the store.
    RestrictCpuFeatures();

    // The choice between the two copies is made once, here; a user's file that appears later isn't
    // noticed by this object. Writing through begin() stays in bounds because the two arrays have
    // the same size.
    std::ranges::transform(kPresetFileNames, mPresetFiles.begin(), [&](const char* name) {
        return (FileExists(mFolders.user + name, true) ? mFolders.user : mFolders.application) + name;
    });
    InitSearchFolders();
    LoadStereoNamings();
    mProjectPath = GetShellFolder(Windows::ShellFolder::Desktop);
    if (CQelProfilingManager* profiler = GetProfilingManager()) profiler->Touch();
}

void CQelGlobalSettings::InitFolders()
{
    // The paths below are plain concatenations, so both roots must end with a backslash.
    const CQelString application = WithTrailingBackslash(GetApplicationFolder());
    const CQelString user =
        WithTrailingBackslash(JoinPath(GetShellFolder(Windows::ShellFolder::RoamingAppData), kUserSubFolder));
    mFolders = {.application = application,
                .dictionary = application + "resources/dict\\",
                .resources = application + "resources\\",
                .product = application + "Tessel\\",
                .userInterface = application + "UI\\",
                .lookExamples = application + "Look Examples\\",
                .looks = application + "settings/looks\\",
                .user = user,
                .jobs = user + "jobs\\",
                .log = GetFolderOfPath(user + kLogFile),
                .settings = GetFolderOfPath(user + kUserSettingsFile)};
}

void CQelGlobalSettings::InitSearchFolders()
{
    // The order of the calls below is the order of precedence: LUT scans and FindScript keep the
    // first file they find.
    const Dir profile = zebcore::filesupport::commondirs::UserDocumentsDir().Parent();
    AddFolderList(mSearchFolders.luts, CommonLUTFolderIn(Dir::GlobalCommonFilesDir().Parent()));
    AddFolderList(mSearchFolders.luts, CommonLUTFolderIn(Dir(Dir(profile, u"AppData"), u"Roaming")));
    AddUserAndApplicationFolders(mSearchFolders.luts, "Tessel/LUTs");
    AddUserAndApplicationFolders(mSearchFolders.burnIns, "settings/burn-in");
    AddUserAndApplicationFolders(mSearchFolders.scripts, "scripts");
    AddUserAndApplicationFolders(mSearchFolders.outputs, "settings/output");
}

void CQelGlobalSettings::AddUserAndApplicationFolders(TextList& list, const char* subFolder) const
{
    // The user's folder goes first, so a LUT or script there hides one of the same name in the
    // application's folder.
    list.Add(mFolders.user + subFolder);
    AddFolderList(list, mFolders.application + subFolder);
}

void CQelGlobalSettings::RestrictCpuFeatures()
{
    CQelCpuFeatures& features = CQelCpuFeatures::GetInstance();
    if (const CQelString names = mUserSettings->GetString(kCpuFeaturesKey); !names.IsEmpty()) {
        features.Restrict(names);
        features.RestrictSecond(names);
    }
    // Runs after the settings were applied and whatever they say, so naming one of these features
    // there doesn't keep it on.
    for (const QelCpuFeature feature : kFeaturesAlwaysOff)
        features.Disable(feature);
}

void CQelGlobalSettings::LoadStereoNamings()
{
    CQelString text;
    // The user's file replaces the application's; the two are never merged. With neither, there
    // are no rules.
    if (!text.LoadFromFile(mFolders.user + kStereoNamingFile) &&
        !text.LoadFromFile(mFolders.application + kStereoNamingFile))
        return;
    for (CQelString line; text.ExtractToken("\n", line);) {
        // The first name ends at the first blank, so a line that starts with one has none.
        const uint32_t end =
            std::min<size_t>(line.View().find_first_of(QelCharacters::kBlanks), line.GetLength());
        SStereoNaming rule{line.Mid(0, end).Trimmed(), line.Mid(end).Trimmed()};
        if (!rule.first.IsEmpty() && !rule.second.IsEmpty()) AddStereoNaming(std::move(rule));
    }
}

void CQelGlobalSettings::AddStereoNaming(SStereoNaming rule)
{
    // Finds the first rule with a name that occurs in the new rule's matching name, and puts the
    // new one before it. With "_l _r" in the list, "_left _right" goes ahead of it; added the
    // other way round, "_l _r" finds nothing and goes to the end. Front to back, the more specific
    // rule is thus met first.
    const auto shorter = std::ranges::find_if(mStereoNamings, [&](const SStereoNaming& other) {
        return rule.first.Find(other.first) != CQelString::kNotFound ||
               rule.second.Find(other.second) != CQelString::kNotFound;
    });
    mStereoNamings.CreateNode(shorter, std::move(rule));
}

bool CQelGlobalSettings::SetProjectPath(CQelString path)
{
    // The setting keeps the path as it was given; only the comparison and the member use the
    // normalised form.
    mUserSettings->SetString(kProjectPathKey, path);
    path.NormalizePath();
    if (path.Compare(mProjectPath, CQelString::CompareMode::Paths) == 0) return false;
    mProjectPath = std::move(path);
    return true;
}

void CQelGlobalSettings::RescanLUTs()
{
    // ScanLUTFolder takes this lock again, and FindLUT may already hold it, so one thread must be
    // able to lock it repeatedly. Holding it throughout keeps others from seeing a half-filled
    // index.
    const CQelMutexLock lock(mLUTLock);
    mLUTPathOfName.RemoveAll();
    // The folders from the settings come first, so their files win over those in the standard
    // folders.
    for (const char* key : kLUTPathKeys)
        if (const auto folder = SearchableFolder(mUserSettings->GetString(key))) ScanLUTFolder(*folder);
    for (const CQelString& listed : mSearchFolders.luts)
        if (const auto folder = SearchableFolder(listed)) ScanLUTFolder(*folder);
}

void CQelGlobalSettings::ScanLUTFolder(const CQelString& folder)
{
    const CQelMutexLock lock(mLUTLock);
    std::set<Windows::FileID> visited;
    ScanLUTTree(JoinPath(folder, ""), visited);
}

void CQelGlobalSettings::ScanLUTTree(const CQelString& folder, std::set<Windows::FileID>& visited)
{
    const auto systemPath = folder.ToExactUTF16();
    const auto status = systemPath ? Windows::StatusOf(*systemPath) : std::nullopt;
    // Links may lead back up the tree.
    if (!status || !visited.insert(status->id).second) return;

    // Subfolders are entered as they turn up, so a file in one can win over a namesake in its
    // parent that is found later. Extensions aren't tested: every file is indexed by its bare
    // name.
    for (CQelFileFind search(JoinPath(folder, "*.*")); search.FindNext();) {
        if (search.IsDots()) continue;
        if (search.IsFolder())
            ScanLUTTree(search.GetPath(), visited);
        else if (!mLUTPathOfName.FindKey(search.GetName()))
            mLUTPathOfName.Insert(search.GetName(), std::make_unique<CQelString>(search.GetPath()));
    }
}

CQelGlobalSettings::TextList CQelGlobalSettings::GetLUTNames()
{
    const CQelMutexLock lock(mLUTLock);
    TextList names;
    for (const auto& entry : mLUTPathOfName)
        names.Add(entry.key);
    // Compares the plain characters, so capitals sort before small letters: "Zoom" comes before
    // "alpha".
    std::ranges::sort(names, {}, &CQelString::View);
    return names;
}

CQelString CQelGlobalSettings::FindLUT(CQelString name, const CQelString& baseFolder)
{
    constexpr std::string_view kCube = ".cube";
    const CQelMutexLock lock(mLUTLock);
    // An index that ScanLUTFolder has already put files into isn't empty, so the standard folders
    // aren't scanned here then.
    if (mLUTPathOfName.IsEmpty()) RescanLUTs();

    name.NormalizePath();
    const CQelString* path = mLUTPathOfName.FindKey(name);
    // An exact match has precedence. Otherwise "film.cube" loses its five last characters and is
    // looked up as "film.itx".
    if (!path && name.EndsWith(kCube, QelCase::Ignore))
        path = mLUTPathOfName.FindKey(name.Mid(0, name.GetLength() - kCube.size()) + ".itx");
    // Returns a copy made under the lock, because a rescan destroys the indexed strings.
    if (path) return *path;
    return baseFolder.IsEmpty() ? name : ResolvePath(name, baseFolder);
}

CQelString CQelGlobalSettings::FindScript(const CQelString& path) const
{
    if (IsAbsolutePath(path)) return path;
    for (const CQelString& folder : mSearchFolders.scripts)
        if (CQelString script = ResolvePath(path, folder); FileExists(script, true)) return script;
    return path;
}

const CQelGlobalSettings::TextList& CQelGlobalSettings::GetBurnInPresets()
{
    // Once something was found the list is kept for good, so later files don't show up; an empty
    // list is searched for again.
    if (!mBurnInPresets.IsEmpty()) return mBurnInPresets;
    for (const CQelString& listed : mSearchFolders.burnIns) {
        const auto folder = SearchableFolder(listed);
        if (!folder) continue;
        for (CQelFileFind search(JoinPath(*folder, "*.burnin")); search.FindNext();)
            if (!search.IsFolder()) mBurnInPresets.Add(search.GetPath());
    }
    return mBurnInPresets;
}

const CQelGlobalSettings::SLumaWeights& CQelGlobalSettings::GetYUVCoefficients() const
{
    // A setting beyond the table takes the last row: 7 becomes 3. A missing one gives row 0.
    return kLumaWeights[std::min<size_t>(mUserSettings->GetU32(kLumaWeightsKey, 0),
                                         std::size(kLumaWeights) - 1)];
}

std::unique_ptr<CQelGlobalSettings::YUVMatrix> CQelGlobalSettings::GetYUVMatrix() const
{
    const SLumaWeights weights = GetYUVCoefficients();
    const double kr = weights.red;
    const double kg = weights.green;
    const double kb = weights.blue;
    // With red 0.299, green 0.587 and blue 0.114 this is about 0.172 and the next about 0.357, so
    // green takes -0.344 U, -0.714 V and the constant 0.529. At U = V = 0.5 these cancel, and grey
    // stays grey.
    const double greenOfU = kb * (1 - kb) / kg;
    const double greenOfV = kr * (1 - kr) / kg;
    // clang-format off
    const YUVMatrix matrix{1,                  0,             2 * (1 - kr),  -(1 - kr),
                           (1 - kr - kb) / kg, -2 * greenOfU, -2 * greenOfV, greenOfU + greenOfV,
                           1,                  2 * (1 - kb),  0,             -(1 - kb)};
    // clang-format on

    auto result = std::make_unique<YUVMatrix>();
    const auto copy =
        CQelCpuFeatures::GetInstance().IsEnabled(QelCpuFeature::AVX2) ? CopyMemoryAVX : CopyMemorySSE;
    copy(reinterpret_cast<uint8_t*>(result.get()), reinterpret_cast<const uint8_t*>(&matrix), sizeof matrix);
    return result;
}

} // namespace Tessel
