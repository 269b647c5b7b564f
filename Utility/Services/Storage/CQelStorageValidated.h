// An XML-file storage that tells listeners of every value written, with a validator's verdict on it.
// Both are called on the writing thread with the lock held, and may use the storage.
#pragma once

#include "CQelList.h"
#include "CQelStorageXMLFile.h"

class CQelStorageValidated : public CQelStorageXMLFile {
public:
    class INotify {
    public:
        virtual void OnValueChanged(Key key, CQelStorage& storage, CQelValue& value, bool valid,
                                    CQelString& message) = 0;

    protected:
        ~INotify() = default;
    };

    // Its verdict changes nothing: an invalid value stays stored.
    class IValidator {
    public:
        virtual bool Validate(Key key, CQelStorage& storage, CQelValue& value, CQelString& message) = 0;

    protected:
        ~IValidator() = default;
    };

    CQelStorageValidated(CQelString path, CQelString rootName, bool writeEmptyValues);
    CQelStorageValidated(CQelString* memory, CQelString rootName, bool writeEmptyValues);

    // Neither validator nor listeners are owned. A listener is called once for each time it was added.
    void SetValidator(IValidator* validator);
    void AddListener(INotify* listener);
    void RemoveListener(INotify* listener);

    void Notify(Key key, CQelValue& value);
    void NotifyListeners(Key key, CQelValue& value, CQelString& message, bool valid);

private:
    void OnChanged(Key key, CQelValue& value, Change change) override;

    IValidator* mValidator = nullptr;
    CQelList<INotify*> mListeners;
};
