// The arguments of a test world's program with the value of each password
// option moved into a file of the instance's folder (mode 0600) and the
// option given in its "-file" form ("--password P" becomes "--password-file
// FOLDER/password"): any user of the computer may read a process's
// arguments, and the programs take passwords from files only.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wardex_testing {

class SecretArguments {
public:
    // False when a file could not be written.
    static bool Rewrite(const std::vector<std::string>& arguments, const std::vector<std::string>& passwordOptions,
                        const std::string& folder, std::vector<std::string>* out)
    {
        for (size_t i = 0; i < arguments.size(); ++i) {
            const std::string& name = arguments[i];
            const bool secret = std::find(passwordOptions.begin(), passwordOptions.end(), name) != passwordOptions.end();
            if (!secret || i + 1 >= arguments.size()) {
                out->push_back(name);
                continue;
            }
            const std::string file = folder + "/" + name.substr(name.find_first_not_of('-'));
            if (!WriteClosed(file, arguments[++i] + "\n"))
                return false;
            out->push_back(name + "-file");
            out->push_back(file);
        }
        return true;
    }

private:
    static bool WriteClosed(const std::string& path, const std::string& text)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool written = ::fchmod(fd, 0600) == 0 &&
                             ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return written;
    }
};

} // namespace wardex_testing
