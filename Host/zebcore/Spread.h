// Work cut into numbered parts, which every thread that comes to it takes in turn from one counter. The
// thread that starts it needn't be the one that joins it: a thread may start work that another finishes.
#pragma once

#include <zebcore/Threads.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <latch>
#include <memory>

namespace zebcore::threads {

class Spread {
public:
    // Nothing may leave a part by throwing: a part left uncounted would keep Join waiting for ever.
    using Part = std::function<void(size_t)>;

    // Posts as many as `helpers` tasks on the executor that take parts too. Those that can't be posted, or
    // that come after the last part was taken, leave the parts to the others.
    static std::shared_ptr<Spread> Start(Executor& executor, size_t count, size_t helpers, Part part);
    // One helper for each of the executor's threads besides the caller's, and no more than parts besides
    // the caller's.
    static size_t HelpersFor(const Executor& executor, size_t count);

    explicit Spread(size_t count, Part part);

    // Takes parts until none is left.
    void Help() noexcept;
    // Helps, then waits until every part has been done. The part's function is no longer called once it has
    // answered, so what it refers to may go.
    void Join() noexcept;

private:
    const size_t mCount;
    const Part mPart;
    std::atomic<size_t> mNext = 0;
    std::latch mUnfinished;
};

} // namespace zebcore::threads
