#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

// The empty seams of a services record: every member that is a null pointer (raw, shared or
// QPointer) or an empty function, found by walking the record's members in order, and the
// members of the records it holds. Values (texts, numbers, flags) are no seams. The walk takes
// every member of the record, so a member added later is checked without touching the test.
// Each empty seam is named by its place ("2.1": the first member of the second) and its type.
namespace EmptySeams {

namespace detail {

// Converts to anything, to count the members a record's braces take.
struct Any {
    template <class T> operator T() const;
};

template <class T, class... Taken> constexpr std::size_t memberCount() {
    if constexpr (requires { T{std::declval<Taken>()..., Any{}}; }) {
        return memberCount<T, Taken..., Any>();
    } else {
        return sizeof...(Taken);
    }
}

template <class T> struct IsFunction : std::false_type {};
template <class R, class... A> struct IsFunction<std::function<R(A...)>> : std::true_type {};
template <class T> struct IsShared : std::false_type {};
template <class T> struct IsShared<std::shared_ptr<T>> : std::true_type {};
template <class T> struct IsQPointer : std::false_type {};
template <class T> struct IsQPointer<QPointer<T>> : std::true_type {};

template <class T> QString typeName() {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    const QString text = QString::fromStdString(status == 0 && name ? std::string(name) : typeid(T).name());
    std::free(name);
    return text;
}

template <class T> constexpr bool isRecord = std::is_class_v<T>&& std::is_aggregate_v<T>;

template <class T> void walk(const T& record, const QString& place, QStringList& empty);

template <class M> void member(const M& value, const QString& place, QStringList& empty) {
    if constexpr (IsFunction<M>::value || IsShared<M>::value || std::is_pointer_v<M>) {
        if (!value) {
            empty.append(place + QStringLiteral(" ") + typeName<M>());
        }
    } else if constexpr (IsQPointer<M>::value) {
        if (value.isNull()) {
            empty.append(place + QStringLiteral(" ") + typeName<M>());
        }
    } else if constexpr (isRecord<M>) {
        walk(value, place, empty);
    }
}

template <class... M> void members(const QString& place, QStringList& empty, const M&... values) {
    int index = 0;
    (member(values, (place.isEmpty() ? QString() : place + u'.') + QString::number(++index), empty), ...);
}

// One branch per count of members; a record with more needs another branch.
template <class T> void walk(const T& r, const QString& place, QStringList& empty) {
    constexpr std::size_t n = memberCount<T>();
    static_assert(n <= 16, "EmptySeams walks records of at most 16 members");
    if constexpr (n == 1) {
        const auto& [a] = r;
        members(place, empty, a);
    } else if constexpr (n == 2) {
        const auto& [a, b] = r;
        members(place, empty, a, b);
    } else if constexpr (n == 3) {
        const auto& [a, b, c] = r;
        members(place, empty, a, b, c);
    } else if constexpr (n == 4) {
        const auto& [a, b, c, d] = r;
        members(place, empty, a, b, c, d);
    } else if constexpr (n == 5) {
        const auto& [a, b, c, d, e] = r;
        members(place, empty, a, b, c, d, e);
    } else if constexpr (n == 6) {
        const auto& [a, b, c, d, e, f] = r;
        members(place, empty, a, b, c, d, e, f);
    } else if constexpr (n == 7) {
        const auto& [a, b, c, d, e, f, g] = r;
        members(place, empty, a, b, c, d, e, f, g);
    } else if constexpr (n == 8) {
        const auto& [a, b, c, d, e, f, g, h] = r;
        members(place, empty, a, b, c, d, e, f, g, h);
    } else if constexpr (n == 9) {
        const auto& [a, b, c, d, e, f, g, h, i] = r;
        members(place, empty, a, b, c, d, e, f, g, h, i);
    } else if constexpr (n == 10) {
        const auto& [a, b, c, d, e, f, g, h, i, j] = r;
        members(place, empty, a, b, c, d, e, f, g, h, i, j);
    } else if constexpr (n == 11) {
        const auto& [a, b, c, d, e, f, g, h, i, j, k] = r;
        members(place, empty, a, b, c, d, e, f, g, h, i, j, k);
    } else if constexpr (n == 12) {
        const auto& [a, b, c, d, e, f, g, h, i, j, k, l] = r;
        members(place, empty, a, b, c, d, e, f, g, h, i, j, k, l);
    } else if constexpr (n == 13) {
        const auto& [a, b, c, d, e, f, g, h, i, j, k, l, m] = r;
        members(place, empty, a, b, c, d, e, f, g, h, i, j, k, l, m);
    } else if constexpr (n == 14) {
        const auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, o] = r;
        members(place, empty, a, b, c, d, e, f, g, h, i, j, k, l, m, o);
    } else if constexpr (n == 15) {
        const auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, o, p] = r;
        members(place, empty, a, b, c, d, e, f, g, h, i, j, k, l, m, o, p);
    } else if constexpr (n == 16) {
        const auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q] = r;
        members(place, empty, a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q);
    }
}

} // namespace detail

// The empty seams of `record`, an aggregate.
template <class T> QStringList of(const T& record) {
    static_assert(detail::isRecord<T>, "EmptySeams walks aggregate records only");
    QStringList empty;
    detail::walk(record, QString(), empty);
    return empty;
}

} // namespace EmptySeams
