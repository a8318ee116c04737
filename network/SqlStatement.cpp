#include "SqlStatement.h"

#include <sqlite3.h>
#include <utility>

namespace network {

SqlStatement::SqlStatement(sqlite3* db, std::string_view sql)
{
    m_resultCode = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr);
    if (m_resultCode != SQLITE_OK)
        finalize();
}

SqlStatement::~SqlStatement() { finalize(); }

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
    , m_resultCode(other.m_resultCode)
{
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    if (this != &other) {
        finalize();
        m_statement = std::exchange(other.m_statement, nullptr);
        m_resultCode = other.m_resultCode;
    }
    return *this;
}

void SqlStatement::finalize()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

SqlStatement& SqlStatement::bind(int index, std::string_view text)
{
    if (m_statement)
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

SqlStatement& SqlStatement::bind(int index, int64_t value)
{
    if (m_statement)
        sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

SqlStatement& SqlStatement::bind(int index, double value)
{
    if (m_statement)
        sqlite3_bind_double(m_statement, index, value);
    return *this;
}

SqlStatement& SqlStatement::bindNull(int index)
{
    if (m_statement)
        sqlite3_bind_null(m_statement, index);
    return *this;
}

bool SqlStatement::step()
{
    if (!m_statement) {
        m_resultCode = SQLITE_MISUSE;
        return false;
    }
    m_resultCode = sqlite3_step(m_statement);
    return m_resultCode == SQLITE_ROW;
}

bool SqlStatement::run()
{
    while (step()) { }
    bool done = m_resultCode == SQLITE_DONE;
    // Keep the code of a failed step: sqlite3_reset would repeat it anyway.
    if (m_statement) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    return done;
}

void SqlStatement::reset()
{
    if (!m_statement)
        return;
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool SqlStatement::isNull(int column) const
{
    return !m_statement || sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int64_t SqlStatement::int64At(int column) const { return m_statement ? sqlite3_column_int64(m_statement, column) : 0; }

double SqlStatement::doubleAt(int column) const { return m_statement ? sqlite3_column_double(m_statement, column) : 0; }

std::string SqlStatement::textAt(int column) const
{
    if (!m_statement)
        return {};
    const auto* text = sqlite3_column_text(m_statement, column);
    int length = sqlite3_column_bytes(m_statement, column);
    if (!text || length <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

std::optional<int64_t> SqlStatement::optionalInt64At(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return int64At(column);
}

}
