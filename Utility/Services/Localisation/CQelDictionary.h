// Turns a key that carries its own default, "$$$/Months/May=May", into the text to show.
// Any thread may use it.
#pragma once

#include "CQelIndex.h"
#include "CQelMutex.h"
#include "CQelString.h"

class CQelDictionary {
public:
    static CQelDictionary& GetInstance();

    // A text that is no key comes back itself. Any other result lives as long as the dictionary does.
    // A translation is used only when its printf conversions are those of the default.
    const CQelString& Translate(const CQelString& text);
    CQelString Translate(CQelString&& text) { return Translate(text); } // a temporary can't come back itself

    // Replaces all entries by the file's; a failure changes nothing.
    bool LoadFile(const CQelString& path);
    // A null text removes the entry.
    void AddEntry(const CQelString& key, std::unique_ptr<CQelString> text);

    // Replaces each key in double quotes, and those in its translation, through the process's dictionary.
    static void TranslateQuotedKeys(CQelString& text);
    // Quoted keys, to be built into a text for TranslateQuotedKeys.
    static CQelString GetLocalizedFileName(const CQelString& path);
    static CQelString GetLocalizedFolderName(const CQelString& folder);

    static CQelString GetLanguageFallback(const CQelString& locale);
    // From the percent sign at `position` up to and including the next letter.
    static CQelString GetPlaceholderName(const CQelString& text, uint32_t position);

private:
    CQelDictionary();

    const CQelString* LookUp(const CQelString& text);
    const CQelString& Keep(const CQelString& text);

    CQelMutex mLock;
    CQelDeletingIndex<CQelString> mEntries;
    CQelIndex<const CQelString*, QelCase::Sensitive> mResults;    // by input, into mHandedOut
    CQelDeletingIndex<CQelString, QelCase::Sensitive> mHandedOut; // each distinct text once, never dropped
};

// The process's translation of a key.
inline CQelString QelLocalize(const CQelString& key)
{
    return CQelDictionary::GetInstance().Translate(key);
}
