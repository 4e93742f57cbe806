// dbprep: prepares a machine for cash before its first start. cash reaches its database through the
// SQLite ODBC driver registered with unixODBC as "SQLite3"; dbprep looks for that driver (reading
// odbcinst.ini only), installs the driver's package with the package manager when it is missing, and
// looks again. On a fresh machine the package lists may not know the package yet; they are refreshed
// first then. Exit code 0 means the driver is there; anything else comes with a message saying what is
// missing.
//
// The shipped program runs only the system's own package tools. The test build (DBPREP_TEST_BUILD)
// runs apt-get and apt-cache from the folder named by DBPREP_APT_DIR instead, and nothing without it.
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
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr const char *DriverName = "SQLite3";
const std::vector<std::string> Packages = {"libsqliteodbc", "odbcinst"};
const std::vector<std::string> InstallArguments = {"install", "-y", "--no-install-recommends"};

enum Exit { Present = 0, NotRoot = 2, StillMissing = 3, NoTestTools = 4 };

struct PackageTools {
    std::string aptGet = "/usr/bin/apt-get";
    std::string aptCache = "/usr/bin/apt-cache";
};

std::optional<PackageTools> packageTools()
{
#ifdef DBPREP_TEST_BUILD
    const char *dir = std::getenv("DBPREP_APT_DIR");
    if (!dir || *dir != '/') {
        std::cerr << "dbprep (test build): DBPREP_APT_DIR must name the folder of the package tools' stand-ins"
                  << " by an absolute path." << std::endl;
        return std::nullopt;
    }
    return PackageTools{std::string(dir) + "/apt-get", std::string(dir) + "/apt-cache"};
#else
    return PackageTools{};
#endif
}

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

std::vector<std::string> installCommand(const PackageTools &tools)
{
    std::vector<std::string> command = {tools.aptGet};
    command.insert(command.end(), InstallArguments.begin(), InstallArguments.end());
    command.insert(command.end(), Packages.begin(), Packages.end());
    return command;
}

std::string commandLine(const std::vector<std::string> &command)
{
    std::string text;
    for (const std::string &a : command)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

// Runs a command and waits for it; returns its exit status (-1: not run). With output, its standard
// output is collected there, in the C locale so that it can be read.
int run(const std::vector<std::string> &command, std::string *output = nullptr)
{
    std::vector<std::string> args = command;
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env = {"DEBIAN_FRONTEND=noninteractive"};
    if (output)
        env.push_back("LC_ALL=C");
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DEBIAN_FRONTEND=", 0) != 0 && (!output || entry.rfind("LC_ALL=", 0) != 0))
            env.push_back(entry);
    }
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (output && pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    }
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        close(pipeFds[1]);
        char buffer[4096];
        ssize_t n = 0;
        while (started && ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
            if (n > 0)
                output->append(buffer, size_t(n));
        close(pipeFds[0]);
    }
    if (!started)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether "apt-cache policy" names a version to install (a candidate) for every package.
bool allHaveCandidates(const std::string &policy)
{
    std::set<std::string> known;
    std::string package;
    std::istringstream in(policy);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && !std::isspace(static_cast<unsigned char>(line[0]))) {
            package = trim(line);
            if (!package.empty() && package.back() == ':')
                package.pop_back();
            continue;
        }
        line = trim(line);
        if (line.rfind("Candidate:", 0) == 0) {
            const std::string candidate = trim(line.substr(10));
            if (!candidate.empty() && candidate != "(none)")
                known.insert(package);
        }
    }
    return std::all_of(Packages.begin(), Packages.end(), [&](const std::string &p) { return known.count(p) > 0; });
}

} // namespace

int main()
{
    const std::optional<PackageTools> tools = packageTools();
    if (!tools)
        return NoTestTools;
    const std::string ini = odbcinstPath();
    const Finding before = findDriver(ini);
    if (before.ok) {
        std::cout << "dbprep: the SQLite ODBC driver is installed." << std::endl;
        return Present;
    }
    std::cout << "dbprep: " << before.problem << "." << std::endl;

    const std::vector<std::string> install = installCommand(*tools);
    const std::vector<std::string> update = {tools->aptGet, "update"};
    if (geteuid() != 0) {
        std::cerr << "dbprep: the SQLite ODBC driver is missing and only root can install it; run dbprep as root"
                  << " (it would run: " << commandLine(update) << ", when the package lists do not know the"
                  << " packages, then " << commandLine(install) << ")." << std::endl;
        return NotRoot;
    }

    std::vector<std::string> policy = {tools->aptCache, "policy"};
    policy.insert(policy.end(), Packages.begin(), Packages.end());
    std::string known;
    if (run(policy, &known) != 0 || !allHaveCandidates(known)) {
        std::cout << "dbprep: the package lists do not know the packages yet; refreshing them: "
                  << commandLine(update) << std::endl;
        const int status = run(update);
        if (status != 0)
            std::cerr << "dbprep: refreshing the package lists "
                      << (status < 0 ? "could not be run" : "failed with exit code " + std::to_string(status))
                      << "." << std::endl;
    }

    std::cout << "dbprep: installing: " << commandLine(install) << std::endl;
    const int status = run(install);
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
