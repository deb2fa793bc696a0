/*
 * Fills C++ fields from JSON through a type's field table, and holds the codecs for rotations,
 * colours and references into the object tree. ReadFields is driven by the JSON: an unknown key
 * fails, while a field the JSON leaves out keeps its value. Object references are not resolved
 * while reading; each is queued in ctx.references with a function that sets the field later.
 */
#include "platform/content/Reflection.h"

#include <algorithm>

#include "platform/content/ComponentRegistry.h"

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operation) const {
    for (const OperationInfo& o : operations)
        if (o.name == operation) return &o;
    return nullptr;
}

void ReadFields(const TypeInfo& info, void* self, const ContentValue& object, BindContext& ctx,
                std::initializer_list<std::string_view> skip) {
    // Callers check is_object first: a non-empty array would throw TypeError at key(), while null
    // or a number has no members and would read as nothing.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
        const FieldInfo* field = info.FindField(key);
        ctx.Child(key, [&] {
            // Relies on Fail not returning, since `field` is used unchecked after this block.
            if (!field) {
                std::string known;
                for (const FieldInfo& f : info.fields) known += (known.empty() ? "" : ", ") + f.name;
                ctx.Fail("unknown field '" + key + "'" + (info.name.empty() ? "" : " of " + info.name) +
                         (known.empty() ? " (it has no fields)" : "; expected one of " + known));
            }
            field->read(self, it.value(), ctx);
        });
    }
}

void FieldCodec<glm::quat>::Read(const ContentValue& j, glm::quat& out, BindContext& ctx) {
    if (j.is_array() && j.size() == 3) {
        glm::vec3 euler;
        ReadNumbers<3>(j, &euler.x, ctx, "[x, y, z] Euler degrees or [x, y, z, w]");
        out = EulerDegrees(euler);
        return;
    }
    glm::vec4 q;
    ReadNumbers<4>(j, &q.x, ctx, "[x, y, z] Euler degrees or [x, y, z, w]");
    // JSON puts w last, the constructor takes it first: [0, 0, 0, 2] becomes (2, 0, 0, 0), which
    // normalises to the identity. A length near zero has no direction to normalise, so it is
    // refused.
    glm::quat r(q.w, q.x, q.y, q.z);
    if (glm::length(r) < 1e-6f) ctx.Fail("expected a non-zero quaternion");
    out = glm::normalize(r);
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void FieldCodec<Color>::Read(const ContentValue& j, Color& out, BindContext& ctx) {
    const char* what = "a colour: [r, g, b], [r, g, b, a] in 0..1, or \"#RRGGBB[AA]\"";
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Seven or nine characters are '#' plus three or four digit pairs, so s[i + 1] below stays
        // inside the string.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.Fail(std::string("expected ") + what);
        float channels[4] = {1, 1, 1, 1};
        for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) ctx.Fail(std::string("expected ") + what);
            // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0; alpha keeps its preset 1.
            channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail(std::string("expected ") + what);
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) ctx.Fail(std::string("expected ") + what);
        channels[i] = j[i].get<float>();
        // Colours in 0..255 style, such as [255, 0, 0], fail here instead of being scaled.
        if (channels[i] < 0.0f || channels[i] > 1.0f) ctx.Fail(std::string("expected ") + what);
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
}

void ParseTreeReference(const ContentValue& j, BindContext& ctx, std::string* path, std::string* component) {
    const char* what =
        "a reference inside the tree: \"#Child/Grandchild\", \"#\" for the root, optionally "
        "\":ComponentType\"";
    if (!j.is_string()) ctx.Fail(std::string("expected ") + what);
    std::string s = j.get<std::string>();
    if (s.empty() || s[0] != '#') ctx.Fail(std::string("expected ") + what);
    s.erase(0, 1);
    // "Door/Handle:AudioSource" splits into path "Door/Handle" and component "AudioSource"; a lone
    // "#" leaves both empty. The first colon ends the path, so an object whose name contains one
    // cannot be reached.
    size_t colon = s.find(':');
    *path = s.substr(0, colon);
    *component = colon == std::string::npos ? "" : s.substr(colon + 1);
    if (colon != std::string::npos && component->empty()) ctx.Fail(std::string("expected ") + what);
    if (!component->empty() && !ComponentRegistry::Global().Find(*component))
        ctx.Fail("unknown component type '" + *component + "'");
}

const TypeInfo* FindComponentType(const std::string& typeName) {
    return ComponentRegistry::Global().Find(typeName);
}

// An unregistered name gives false. isInstance is a dynamic_cast, so a component derived from the
// named type matches too.
bool ComponentHasTypeName(const Component& component, const std::string& typeName) {
    const TypeInfo* info = ComponentRegistry::Global().Find(typeName);
    return info && info->isInstance(component);
}

void FieldCodec<Ref<GameObject>>::Read(const ContentValue& j, Ref<GameObject>& out, BindContext& ctx) {
    // Cleared first, so null leaves no target and a queued reference does not show an old one
    // meanwhile.
    out.Reset();
    if (j.is_null()) return;
    PendingReference ref;
    ParseTreeReference(j, ctx, &ref.path, &ref.component);
    if (!ref.component.empty()) ctx.Fail("expected a reference to an object, without a component type");
    ref.jsonPath = ctx.jsonPath;
    // Holds the address of `out`, so the object being filled must not move or die before this has
    // run.
    ref.assign = [&out](GameObject& target) -> std::string {
        out = &target;
        return {};
    };
    ctx.references.push_back(std::move(ref));
}

}  // namespace engine
