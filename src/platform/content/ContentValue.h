#pragma once
// ContentValue: one value of designer data (a scene, a template, a table), as field codecs
// read it. The parser behind it stays inside the content folder; what codecs see is this
// small read-only interface, named after the calls they have always made:
//
//   if (!j.is_array() || j.size() != 2) ctx.Fail("expected a pair");
//   for (auto it = j.begin(); it != j.end(); ++it) ... it.key() ... it.value() ...
//
// A value is a handle: copies are cheap and share the document they came from, which lives
// as long as any of its values does. Asking a value for what it is not (get<int>() of a
// string, a missing member through operator[]) gives a null value or throws
// ContentValue::TypeError; codecs check with the is_ calls first and report through
// BindContext::Fail.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class ContentValue {
public:
    struct ParseError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    struct TypeError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Not part of the interface: the parser's node, known only to the content folder.
    struct Node;

    // Null.
    ContentValue() = default;
    // Parses JSON text; ParseError names what is wrong (syntax, a number out of range).
    static ContentValue parse(std::string_view text);

    bool is_null() const;
    bool is_boolean() const;
    bool is_number() const;
    bool is_number_integer() const;
    bool is_number_unsigned() const;
    bool is_number_float() const;
    bool is_string() const;
    bool is_array() const;
    bool is_object() const;

    // Elements of an array, members of an object; 0 for anything else.
    size_t size() const;
    bool empty() const { return size() == 0; }
    // An array's element, or null past its end.
    ContentValue operator[](size_t index) const;
    ContentValue operator[](int index) const { return (*this)[static_cast<size_t>(index)]; }
    // An object's member, or null when it has none of that name.
    ContentValue operator[](std::string_view key) const;
    ContentValue operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    bool contains(std::string_view key) const;
    // Like the brackets, but TypeError when there is no such element or member.
    ContentValue at(size_t index) const;
    ContentValue at(std::string_view key) const;
    // An object's member as T, or `fallback` when there is none (TypeError when it is not a T).
    template <class T>
    T value(std::string_view key, const T& fallback) const {
        ContentValue member = (*this)[key];
        return member.is_null() ? fallback : member.get<T>();
    }
    std::string value(std::string_view key, const char* fallback) const { return value<std::string>(key, fallback); }
    // "null", "boolean", "number", "string", "array" or "object", for messages.
    const char* type_name() const;

    // The value as T: bool, int, int64_t, uint64_t, float, double or std::string.
    template <class T>
    T get() const;

    // An array's first `count` elements as numbers into `out`, up to the first element that
    // is not a number; how many were read (0 for anything but an array). Points and colours
    // are read this way, without a value made per number.
    size_t LeadingNumbers(double* out, size_t count) const;

    // The value as JSON text, for messages.
    std::string dump() const;

    // Walks an array's elements or an object's members (objects in key order, as the parser
    // keeps them).
    class Iterator;
    Iterator begin() const;
    Iterator end() const;
    // The member named `key`, or end().
    Iterator find(std::string_view key) const;
    // The same walk, for `for (auto it : j.items()) it.key() ... it.value()`.
    struct Items;
    Items items() const;

    // Not part of the interface: how the content folder hands its parsed values over.
    ContentValue(std::shared_ptr<const void> document, const Node* node)
        : m_document(std::move(document)), m_node(node) {}
    const Node* RawNode() const { return m_node; }

private:
    std::shared_ptr<const void> m_document;  // keeps m_node alive
    const Node* m_node = nullptr;            // null: the null value
};

class ContentValue::Iterator {
public:
    ContentValue operator*() const { return value(); }
    // For `it->is_string()`: the value, held while the call runs.
    struct Arrow {
        ContentValue held;
        const ContentValue* operator->() const { return &held; }
    };
    Arrow operator->() const { return {value()}; }
    ContentValue value() const;
    // The member's name; TypeError for an array element.
    const std::string& key() const;
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return m_index == other.m_index; }
    bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

private:
    friend class ContentValue;
    // At element `index`, or at the end for an index past the last.
    Iterator(ContentValue container, size_t index);
    ContentValue m_container;
    size_t m_index;
    // For an object, the parser's own position at m_index: its members are a tree, and
    // counting from the first on every key() and value() made a walk quadratic.
    const void* m_cursor = nullptr;
};

struct ContentValue::Items {
    ContentValue container;
    struct Entry {
        Iterator at;
        const std::string& key() const { return at.key(); }
        ContentValue value() const { return at.value(); }
    };
    struct Walk {
        Iterator at;
        Entry operator*() const { return {at}; }
        Walk& operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const Walk& other) const { return at != other.at; }
    };
    Walk begin() const { return {container.begin()}; }
    Walk end() const { return {container.end()}; }
};

inline ContentValue::Items ContentValue::items() const {
    return Items{*this};
}
inline ContentValue::Iterator ContentValue::begin() const {
    return Iterator(*this, 0);
}
inline ContentValue::Iterator ContentValue::end() const {
    return Iterator(*this, size());
}

}  // namespace engine
