#pragma once
#include <QString>

// What the one check of a run found; set only by CheckNewVersion and kept until the program ends.
extern bool NewVersionAvailable;
extern QString DownloadLink; // only whether it is empty matters
extern bool UpdateCheckFailed; // the last check failed; "already the newest" is then not claimed

// The running program file's version (four numbers); the version file on the server is compared with it.
inline const QString ProgramFileVersion = QStringLiteral("2.1.20.0");

// The update server's addresses, from the setting UpdateServer.
QString updateFileUrl();
QString versionNoticeUrl();

// Compares dotted versions part by part as numbers (a missing part counts as 0; a part that is not a
// number counts as less than any number): negative, 0 or positive like a three-way compare.
int compareVersions(const QString &a, const QString &b);

// The text between the first openTag and the first closeTag after it; empty when either is missing.
QString textBetween(const QString &text, const QString &openTag, const QString &closeTag);

// Message boxes never show more of a server's text than this.
constexpr int MaxServerMessageLength = 400;
// A server's text made fit for a plain message box: control characters (but line breaks) removed,
// cut to MaxServerMessageLength characters.
QString boundedServerText(const QString &text);

// Reads the version file and sets the three findings. Never throws; a failure sets UpdateCheckFailed
// and returns true when the user is to be told that the update server cannot be reached. Without a
// network connection nothing is asked and nothing is told.
bool CheckNewVersion();

// Posts the product code to the server's version notice. Returns the message to show when the server
// announces a version newer than ProgramVersion, else empty; every failure gives empty.
QString fetchVersionNotice();

// The outside updater: the program folder's "NewVer", started with no arguments.
QString updaterPath();
// Starts the updater when it exists; true when it was started.
bool startUpdater();
