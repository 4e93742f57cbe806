#pragma once
#include <QString>

class Database;
class IniFile;
struct ProgramSettings;

// The settings the basic-settings, company-data and data-folder windows change: each changes the
// program-wide variable and writes the settings file in the same step.
namespace SystemSetup {

// The number of decimals as typed: a whole number from 0 up (AppError otherwise); a number above 3 is
// the caller's to answer.
int decimalsFromText(const QString &text);
constexpr int MaxDecimals = 3;

// A date style other than 0 or 1 is refused (AppError), nothing written.
void setDateValue(IniFile &ini, ProgramSettings &s, int dateValue);
void setChkNewVer(IniFile &ini, ProgramSettings &s, bool check);
void setImeName(IniFile &ini, ProgramSettings &s, const QString &name);
// The decimals stored as the dialog closes: setsys rewritten first, in a transaction of its own
// (refused while another is open), to hold exactly one row with the decimals and the date style,
// then the file; the variables take them last. When either store cannot be written the other is put
// back to agree with it (setsys wins over the file at the next start, so they must not differ), the
// variables take what both then hold, and the failure is thrown.
void saveDecimals(Database &db, IniFile &ini, ProgramSettings &s, int decimals);
enum class CompanyField { Name, Address, Phone, Fax };
// A company text as it is kept: every line break becomes a blank and other control characters go, so
// that it stays one line of the settings file and one line of a report heading.
QString companyText(const QString &text);
// The company and photo stores write only a value the file does not read back already.
void setCompanyField(IniFile &ini, ProgramSettings &s, CompanyField field, const QString &text);
QString companyField(const ProgramSettings &s, CompanyField field);
void savePhotoPath(IniFile &ini, const ProgramSettings &s);

// Points the data source at the database of `folder` and then stores the folder as the data folder.
// Refused (AppError, nothing written) when the folder's db1.mdb is missing or is not an intact database
// of this program (checked as a restore checks its file), or when the folder or the data source's name
// could break the lines of odbc.ini or of the settings file. A data source the installer does not take
// is reported and the folder is not stored; a settings file that cannot be written is reported and the
// data source's old definition is put back.
void setDataFolder(IniFile &ini, ProgramSettings &s, const QString &folder);
// True when the text can be a value line of an ini file as it is: no line break or control character.
bool fitsOneLine(const QString &text);

} // namespace SystemSetup
