// One level of another storage as a storage of its own, so that a component needn't know where its
// settings sit. It can't be enumerated, and it loads and saves the whole parent.
#pragma once

#include "CQelStorage.h"

class CQelStorageSubLevel : public CQelStorage {
public:
    // The parent must outlive the sub-level.
    CQelStorageSubLevel(CQelStorage& parent, const CQelString& name) : mParent(parent), mPrefix(name + ".")
    {
        AddClassId<CQelStorageSubLevel>();
    }

    bool Load() override { return mParent.Load(); }
    bool Save(bool) override { return mParent.Save(false); }

    CQelValue* FindValue(Key key) const override { return mParent.FindValue(mPrefix + key); }
    void RemoveAllValues() override { mParent.RemoveKeysWithPrefix(mPrefix); }
    void RemoveKeysWithPrefix(const CQelString& prefix) override
    {
        // Here too an empty prefix doesn't mean every key.
        if (!prefix.IsEmpty()) mParent.RemoveKeysWithPrefix(mPrefix + prefix);
    }

    IQelXMLObject* FindXMLObject(Key name) const override { return mParent.FindXMLObject(mPrefix + name); }
    bool SetXMLObject(Key name, IQelXMLObject* object) override
    {
        return mParent.SetXMLObject(mPrefix + name, object);
    }
    IQelXMLObject* RemoveXMLObject(Key name) override { return mParent.RemoveXMLObject(mPrefix + name); }

    std::optional<CQelValue> CopyValue(Key key) const override { return mParent.CopyValue(mPrefix + key); }
    void EditValue(Key key, const Editor& edit) override { mParent.EditValue(mPrefix + key, edit); }

private:
    CQelStorage& mParent;
    CQelString mPrefix;
};
