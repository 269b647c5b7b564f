// A selector's failure, in plain words.
#pragma once

#include <HostSDK/Results.h>

#include <stdexcept>
#include <string>

namespace Client {

class ImportError : public std::runtime_error {
public:
    // what() is "<what went wrong> (result 22)".
    ImportError(const std::string& whatWentWrong, HostResult result);

    HostResult Result() const { return mResult; }

private:
    HostResult mResult;
};

// A sound movie, or a part of one, that the importer leaves to the host.
class LeftToHost : public ImportError {
public:
    using ImportError::ImportError;
};

std::string Explain(HostResult result);

// Throws "can't <action>: <explanation>" for any result but Ok.
void Check(HostResult result, const std::string& action);

} // namespace Client
