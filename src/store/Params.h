#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>

namespace kavlo::store {

class Statement;

// The values of a statement's named parameters (":name" in its text).
class Param {
public:
    void setAsString(const QString& value) { m_value = value; }
    void setAsFloat(double value) { m_value = value; }
    const QVariant& value() const { return m_value; }

private:
    QVariant m_value; // invalid: NULL
};

class Params {
public:
    // The parameter of that name, created on first use.
    Param& ParamByName(const QString& name) { return m_params[name]; }
    // The parameter of that name, or nullptr.
    Param* FindParam(const QString& name);
    void clear() { m_params.clear(); }
    // After a new statement text: keeps exactly the parameters of these
    // names, with their values when they had one.
    void setNames(const QStringList& names);
    // Binds every value by its name; throws when the statement lacks one.
    // A parameter that never got a value is left unbound (NULL).
    void bindTo(Statement& stmt) const;

    // The parameter names (":name", colon dropped) of a statement text in
    // order of first appearance, leaving out quoted text and comments.
    static QStringList namesIn(const QString& sql);

private:
    std::map<QString, Param> m_params;
};

} // namespace kavlo::store
