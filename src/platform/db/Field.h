#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

class Dataset;

// One field of a Dataset: a column of its result (data field) or a value looked up in another table by
// a key field of this dataset (lookup field). Fields are created by Dataset::addField /
// addLookupField and live as long as their dataset.
class Field {
public:
    enum class Type { String, Float, Integer, Date, Boolean };
    enum class Kind { Data, Lookup };

    // A lookup: the value of `resultColumn` of the `table` row whose `keyColumn` equals this dataset's
    // field `keyField`. Results are cached per key; the cache is dropped when this dataset opens or
    // refreshes, and when `source` (a dataset writing that table, optional) posts or deletes.
    struct Lookup {
        QString keyField;
        QString table;
        QString keyColumn;
        QString resultColumn;
        Dataset *source = nullptr;
    };

    // Text for a value: `display` is true for showing, false for editing.
    using GetTextHook = std::function<QString(const Field &field, const QVariant &value, bool display)>;
    // Turns typed text into a value; the hook assigns it through field.setValue().
    using SetTextHook = std::function<void(Field &field, const QString &text)>;
    // Checks a value before the field takes it; throwing (AppError, SilentAbort) refuses it. While
    // the hook runs, value() gives the proposed value; an assignment made by the hook itself stands.
    using ValidateHook = std::function<void(Field &field, const QVariant &proposed)>;

    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    const QString &name() const { return m_name; }
    Type type() const { return m_type; }
    int size() const { return m_size; } // bytes, for strings
    Kind kind() const { return m_kind; }
    bool isLookup() const { return m_kind == Kind::Lookup; }
    const Lookup &lookup() const { return m_lookup; }
    Dataset &dataset() const { return *m_dataset; }

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isReadOnly() const { return m_readOnly || m_kind == Kind::Lookup; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int width) { m_displayWidth = width; }

    // The value on the current row (the typed value in insert/edit state).
    QVariant value() const;
    bool isNull() const;
    QString asString() const; // strings lose trailing CHAR padding
    double asFloat() const;
    qint64 asInteger() const;
    QDate asDate() const;
    bool asBoolean() const;

    // Only in insert or edit state; converts to the field's type, refuses text wider than size(),
    // runs the validate hook, then stores.
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }

    QString displayText() const { return textOf(value(), true); }
    QString editText() const { return textOf(value(), false); }
    // Through the set-text hook, or the default conversion (empty text = NULL for non-strings).
    void setText(const QString &text);

    // Another row's value and text, without moving the current row (grids).
    QVariant valueAt(int row) const;
    QString displayTextAt(int row) const { return textOf(valueAt(row), true); }
    // Text of a value through the get-text hook, or the default form.
    QString textOf(const QVariant &value, bool display) const;
    // The default form of a value (no hook).
    QString defaultText(const QVariant &value) const;
    // A value turned into this field's type; throws AppError when it cannot be.
    QVariant convert(const QVariant &value) const;

    GetTextHook onGetText;
    SetTextHook onSetText;
    ValidateHook onValidate;

private:
    friend class Dataset;
    Field(Dataset *dataset, QString name, Type type, int size, Kind kind);

    Dataset *m_dataset;
    QString m_name;
    Type m_type;
    int m_size;
    Kind m_kind;
    Lookup m_lookup;
    QString m_label;
    int m_tag = 0;
    bool m_readOnly = false;
    bool m_visible = true;
    int m_displayWidth = 0;
    int m_column = -1;        // index in the result row; -1 for lookups and before open
    bool m_declared = true;   // false for a field made at open from an undeclared result column
    const QVariant *m_proposed = nullptr; // while the validate hook runs
};
