#include "CQelFileFind.h"

#include "QelPaths.h"

#include <boost/algorithm/string/split.hpp>

namespace {

constexpr const char* kNeighbourhoodPath = R"(\\)";
// A pseudo-path reads \\\usage|remote name|local name|provider:server\name.
constexpr const char* kPseudoPathPrefix = R"(\\\)";
enum PseudoPathField : size_t {
    kUsageField,
    kRemoteNameField,
    kLocalNameField,
    kProviderField,
    kPseudoPathFields
};

CQelString DescribeContainer(const Windows::NetworkResource& container)
{
    const std::u16string names =
        container.remoteName + u'|' + container.localName + u'|' + container.provider;
    return kPseudoPathPrefix + CQelString::ToString(container.usage) + "|" + CQelString::FromUTF16(names);
}

std::vector<Windows::NetworkResource> ListNetworkFolder(CQelString folder)
{
    if (folder == kNeighbourhoodPath) return Windows::ListNetworkNeighbourhood();
    if (!folder.StripPrefix(kPseudoPathPrefix)) return {};

    std::vector<std::u16string> fields;
    boost::split(fields, WithoutTrailingBackslash(folder).ToUTF16(), [](char16_t c) { return c == u'|'; });
    if (fields.size() < kPseudoPathFields) return {};
    Windows::NetworkResource container{.remoteName = fields[kRemoteNameField],
                                       .localName = fields[kLocalNameField],
                                       .provider = fields[kProviderField]};
    if (!CQelString::FromUTF16(fields[kUsageField]).ToU32(container.usage))
        return Windows::ListNetworkNeighbourhood();
    return Windows::ListNetworkContainer(container);
}

std::u16string NameOfResource(const Windows::NetworkResource& resource)
{
    const std::u16string& remote = resource.remoteName;
    if (!remote.empty()) return remote.substr(remote.rfind(u'\\') + 1);
    return resource.localName.empty() ? resource.comment : resource.localName;
}

} // namespace

CQelFileFind::CQelFileFind(const CQelString& path, bool includeEverything)
    : mFolder(GetFolderOfPath(path)),
      mPatterns(GetFileNameOfPath(path)),
      mIncludeEverything(includeEverything)
{
    if (mFolder.IsEmpty() && path.Compare(mPatterns, CQelString::CompareMode::Paths) != 0) mPatterns.Clear();

    const uint32_t colon = mFolder.Find(':');
    if (mFolder.StartsWith(kPseudoPathPrefix) && colon != CQelString::kNotFound) {
        mServer = WithTrailingBackslash(mFolder.Mid(colon + 1));
        mFolder = mFolder.Mid(0, colon);
    }
}

bool CQelFileFind::FindNext()
{
    if (!mEntries) mEntries = ListEntries();
    mStatus.reset();
    while (mNextEntry < mEntries->size()) {
        mCurrent = std::move((*mEntries)[mNextEntry++]);
        if (IsWanted()) return true;
    }
    mCurrent = {};
    return false;
}

std::vector<CQelFileFind::Entry> CQelFileFind::ListEntries() const
{
    // Listing the folder that a faulty path happens to convert to would find the wrong files.
    const auto folder = mFolder.ToExactUTF16();
    if (!folder) return {};
    if (const auto files = Windows::ListFolder(*folder)) return {files->begin(), files->end()};
    const std::vector<Windows::NetworkResource> resources = ListNetworkFolder(mFolder);
    return {resources.begin(), resources.end()};
}

bool CQelFileFind::IsWanted() const
{
    return IsNetworkEntry() ||
           (GetName().MatchesWildcards(mPatterns) && (mIncludeEverything || !IsSkipped()));
}

CQelString CQelFileFind::GetName() const
{
    return CQelString::FromUTF16(IsNetworkEntry() ? NameOfResource(*AsResource()) : AsFile()->name);
}

CQelString CQelFileFind::GetPath() const
{
    const Windows::NetworkResource* resource = AsResource();
    if (!resource) return JoinPath(mFolder, GetName());
    if (resource->isShare) return CQelString::FromUTF16(resource->remoteName);
    return DescribeContainer(*resource) + ":" + mServer + GetName();
}

bool CQelFileFind::IsFolder() const
{
    return IsNetworkEntry() || AsFile()->isFolder;
}

bool CQelFileFind::IsDots() const
{
    const Windows::FolderEntry* file = AsFile();
    return file && file->isFolder && (file->name == u"." || file->name == u"..");
}

bool CQelFileFind::IsPrinter() const
{
    return IsNetworkEntry() && AsResource()->isPrinter;
}

bool CQelFileFind::IsSkipped() const
{
    const Windows::FolderEntry* file = AsFile();
    if (!file) return false;
    // The user's own settings lie below this one hidden folder.
    const bool isAppData = file->isFolder && GetName().EqualsNoCase("AppData");
    return file->isSystem || (file->isHidden && !isAppData) || (file->name.starts_with(u'.') && !IsDots());
}

const Windows::FileStatus& CQelFileFind::GetStatus()
{
    if (!mStatus && !IsNetworkEntry())
        if (const auto path = GetPath().ToExactUTF16()) mStatus = Windows::StatusOf(*path);
    if (!mStatus)
        mStatus = {.creationTime = InvalidTime.GetValue(), .modificationTime = InvalidTime.GetValue()};
    return *mStatus;
}
