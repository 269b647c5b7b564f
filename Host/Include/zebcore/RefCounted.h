// Objects that count their own references, such as dialogs, which the code that shows them and the host's
// factory both hold. The last release deletes the object.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace zebcore::utility {

// Derive from it virtually. An object starts with no reference; whoever makes it takes the first.
class RefCountedObjectWithWeakPtr {
public:
    RefCountedObjectWithWeakPtr(const RefCountedObjectWithWeakPtr&) = delete;
    RefCountedObjectWithWeakPtr& operator=(const RefCountedObjectWithWeakPtr&) = delete;

    void AddRefCount() const { mCount.fetch_add(1, std::memory_order_relaxed); }
    void ReleaseRefCount() const
    {
        if (mCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

protected:
    RefCountedObjectWithWeakPtr() = default;
    virtual ~RefCountedObjectWithWeakPtr() = default;

private:
    mutable std::atomic<int32_t> mCount{0};
};

// One reference, taken when it is made and released when it goes.
template <typename Object>
class RefPtr {
public:
    RefPtr() = default;
    explicit RefPtr(Object* object) : mObject(object)
    {
        if (mObject) mObject->AddRefCount();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.mObject) {}
    RefPtr(RefPtr&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    RefPtr& operator=(RefPtr other) noexcept
    {
        std::swap(mObject, other.mObject);
        return *this;
    }
    ~RefPtr()
    {
        if (mObject) mObject->ReleaseRefCount();
    }

    Object* get() const { return mObject; }
    Object* operator->() const { return mObject; }
    Object& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    Object* mObject = nullptr;
};

} // namespace zebcore::utility
