#include "CQelStorageValidated.h"

CQelStorageValidated::CQelStorageValidated(CQelString path, CQelString rootName, bool writeEmptyValues)
    : CQelStorageXMLFile(std::move(path), std::move(rootName), writeEmptyValues)
{
    AddClassId<CQelStorageValidated>();
}

CQelStorageValidated::CQelStorageValidated(CQelString* memory, CQelString rootName, bool writeEmptyValues)
    : CQelStorageXMLFile(memory, std::move(rootName), writeEmptyValues)
{
    AddClassId<CQelStorageValidated>();
}

void CQelStorageValidated::SetValidator(IValidator* validator)
{
    const CQelMutexLock lock(GetLock());
    mValidator = validator;
}

void CQelStorageValidated::AddListener(INotify* listener)
{
    const CQelMutexLock lock(GetLock());
    mListeners.AddTail(listener);
}

void CQelStorageValidated::RemoveListener(INotify* listener)
{
    const CQelMutexLock lock(GetLock());
    mListeners.Remove(listener);
}

void CQelStorageValidated::Notify(Key key, CQelValue& value)
{
    const CQelMutexLock lock(GetLock());
    CQelString message;
    const bool valid = !mValidator || mValidator->Validate(key, *this, value, message);
    NotifyListeners(key, value, message, valid);
}

void CQelStorageValidated::NotifyListeners(Key key, CQelValue& value, CQelString& message, bool valid)
{
    const CQelMutexLock lock(GetLock());
    // Listeners may leave while they are being told, so the walk is over a copy.
    for (INotify* listener : CQelList(mListeners))
        if (std::ranges::count(mListeners, listener) != 0)
            listener->OnValueChanged(key, *this, value, valid, message);
}

// A fallback is the caller's own choice, so the validator isn't asked about it.
void CQelStorageValidated::OnChanged(Key key, CQelValue& value, Change change)
{
    if (change == Change::Set) return Notify(key, value);
    CQelString message;
    NotifyListeners(key, value, message, true);
}
