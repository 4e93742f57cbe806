// dbprep: prepares a machine for cash before its first start. cash reaches its database through the
// SQLite ODBC driver registered with unixODBC as "SQLite3"; dbprep looks for that driver (reading
// odbcinst.ini only), installs the driver's package with the package manager when it is missing, and
// looks again. Exit code 0 means the driver is there; anything else comes with a message saying what
// is missing.
//
// DBPREP_INSTALLER may name another program (by absolute path) to run in place of the package manager,
// with the same arguments; the tests point it at a stand-in.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr const char *DriverName = "SQLite3";
constexpr const char *PackageManager = "/usr/bin/apt-get";
const std::vector<std::string> InstallArguments = {"install", "-y", "--no-install-recommends",
                                                   "libsqliteodbc", "odbcinst"};

enum Exit { Present = 0, NotRoot = 2, StillMissing = 3, BadInstaller = 4 };

std::string trim(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool sameName(const std::string &a, const std::string &b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Where unixODBC keeps its driver list: $ODBCSYSINI (else /etc), file $ODBCINSTINI (else odbcinst.ini).
std::string odbcinstPath()
{
    const char *dir = std::getenv("ODBCSYSINI");
    const char *file = std::getenv("ODBCINSTINI");
    std::string path = dir && *dir ? dir : "/etc";
    if (path.back() != '/')
        path += '/';
    return path + (file && *file ? file : "odbcinst.ini");
}

// unixODBC finds a driver given by bare file name in its own driver folder as well: "odbc" beside its
// installer library.
std::vector<std::string> libraryCandidates(const std::string &library)
{
    std::vector<std::string> out = {library};
    if (library.find('/') != std::string::npos)
        return out;
    if (void *odbcinst = dlopen("libodbcinst.so.2", RTLD_LAZY | RTLD_LOCAL)) {
        char origin[PATH_MAX] = {};
        if (dlinfo(odbcinst, RTLD_DI_ORIGIN, origin) == 0)
            out.push_back(std::string(origin) + "/odbc/" + library);
        dlclose(odbcinst);
    }
    out.push_back("/usr/lib/odbc/" + library);
    return out;
}

bool loads(const std::string &library)
{
    for (const std::string &candidate : libraryCandidates(library)) {
        if (void *handle = dlopen(candidate.c_str(), RTLD_LAZY | RTLD_LOCAL)) {
            dlclose(handle);
            return true;
        }
    }
    return false;
}

struct Finding {
    bool ok = false;
    std::string problem; // why not, for the message
};

// Looks the driver up in odbcinst.ini and checks that its library loads.
Finding findDriver(const std::string &iniPath)
{
    std::ifstream in(iniPath);
    if (!in)
        return {false, iniPath + " cannot be read"};
    std::string line, section;
    std::optional<std::string> library;
    bool listed = false;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
            listed = listed || sameName(section, DriverName);
            continue;
        }
        const auto eq = line.find('=');
        if (eq != std::string::npos && sameName(section, DriverName) && sameName(trim(line.substr(0, eq)), "Driver"))
            library = trim(line.substr(eq + 1));
    }
    if (!listed)
        return {false, std::string("the driver ") + DriverName + " is not listed in " + iniPath};
    if (!library || library->empty())
        return {false, std::string("the driver ") + DriverName + " in " + iniPath + " names no library"};
    if (!loads(*library))
        return {false, std::string("the library of the driver ") + DriverName + ", " + *library + ", cannot be loaded"};
    return {true, {}};
}

// Runs the installer with the fixed arguments and waits for it; returns its exit status (-1: not run).
int runInstaller(const std::string &program)
{
    std::vector<std::string> args = {program};
    args.insert(args.end(), InstallArguments.begin(), InstallArguments.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("DEBIAN_FRONTEND", "noninteractive", 1);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string commandLine(const std::string &program)
{
    std::string text = program;
    for (const std::string &a : InstallArguments)
        text += ' ' + a;
    return text;
}

} // namespace

int main()
{
    const std::string ini = odbcinstPath();
    const Finding before = findDriver(ini);
    if (before.ok) {
        std::cout << "dbprep: the SQLite ODBC driver is installed." << std::endl;
        return Present;
    }
    std::cout << "dbprep: " << before.problem << "." << std::endl;

    const char *stand = std::getenv("DBPREP_INSTALLER");
    const std::string installer = stand && *stand ? stand : PackageManager;
    if (installer.front() != '/') {
        std::cerr << "dbprep: DBPREP_INSTALLER must be an absolute path, not " << installer << "." << std::endl;
        return BadInstaller;
    }
    if (geteuid() != 0) {
        std::cerr << "dbprep: the SQLite ODBC driver is missing and only root can install it; run dbprep as root"
                  << " (it would run: " << commandLine(installer) << ")." << std::endl;
        return NotRoot;
    }

    std::cout << "dbprep: installing: " << commandLine(installer) << std::endl;
    const int status = runInstaller(installer);
    if (status != 0)
        std::cerr << "dbprep: the installer " << (status < 0 ? "could not be run" : "failed with exit code " + std::to_string(status))
                  << "." << std::endl;

    const Finding after = findDriver(ini);
    if (!after.ok) {
        std::cerr << "dbprep: the SQLite ODBC driver is still missing: " << after.problem << "." << std::endl;
        return StillMissing;
    }
    std::cout << "dbprep: the SQLite ODBC driver is installed." << std::endl;
    return Present;
}
