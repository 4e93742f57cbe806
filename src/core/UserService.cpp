/*
 * Passes the user master's number check, save and delete to the data module's shared coded-row
 * routines on QyUser, keyed by the user_number column, and reads a user's name straight from user1
 * with a bound parameter.
 */
#include "UserService.h"

namespace {
const QString NumberField = QStringLiteral("user_number");
} // namespace

bool UserService::numberTaken(const QString &number) const
{
    return m_dm.CodeTaken(m_dm.QyUser, NumberField, number);
}

TDaM1::RowSave UserService::save(bool inserting) { return m_dm.SaveCodedRow(m_dm.QyUser, NumberField, inserting); }

void UserService::deleteCurrent() { m_dm.DeleteCurrentRow(m_dm.QyUser); }

QString UserService::userName(const QString &number) const
{
    // A blank or all-space number is answered without a query.
    if (number.trimmed().isEmpty())
        return {};
    const QVariant name = m_dm.DB1.scalar(QStringLiteral("select user_name from user1 where user_number = :number"),
                                          {{QStringLiteral("number"), number}});
    return name.isNull() ? QString() : name.toString().trimmed();
}
