// Child processes and the pipes that lead to them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace Windows {

class PipeEnd {
public:
    PipeEnd();
    PipeEnd(PipeEnd&&) noexcept;
    PipeEnd& operator=(PipeEnd&&) noexcept;
    ~PipeEnd();

    // Letting go of these leaves the process's own streams open.
    static PipeEnd StandardInput();
    static PipeEnd StandardOutput();

    explicit operator bool() const { return mState != nullptr; }

    // Waits for at least one byte. There is no count once the other end has closed or reading is cancelled.
    std::optional<size_t> Read(void* buffer, size_t capacity);
    // From any thread: fails the read that is waiting, and every later one.
    void CancelReading();
    // True when every byte was written; false, and no signal, when the other end has closed.
    bool Write(const void* data, size_t count);

private:
    friend struct Pipe;
    friend class Process;
    struct State;

    static PipeEnd Adopt(int descriptor);

    std::unique_ptr<State> mState;
};

struct Pipe {
    PipeEnd readEnd;
    PipeEnd writeEnd;

    static std::optional<Pipe> Create();
};

struct ProcessOptions {
    // The program and its arguments, divided by blanks outside double quotes. No shell sees it.
    std::u16string commandLine;
    // Empty for the caller's own.
    std::u16string workingFolder;
    // A wish for the child's first window, which a system may pass over.
    bool minimised = false;
    // Where these are empty the child shares the caller's streams. The output takes its errors too.
    PipeEnd input;
    PipeEnd output;
};

// The child carries on when its handle goes.
class Process {
public:
    Process(Process&& other) noexcept;
    Process& operator=(Process&&) = delete;
    ~Process();

    static std::optional<Process> Start(const ProcessOptions& options);

    void Wait();

private:
    explicit Process(int id) : mID(id) {}

    int mID;
};

} // namespace Windows
