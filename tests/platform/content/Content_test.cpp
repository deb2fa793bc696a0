/*
 * Loads JSON templates, data assets and scenes through the resource store, and checks both what
 * reaches the C++ fields and how a bad file is reported. The fixture registers the component
 * types, writes a set of good files and then builds the engine, and the tests add further files
 * before they load them. The good path instantiates one template whose probe component covers the
 * supported kinds of field. The failing paths load a broken file and compare the ContentError's
 * file, JSON pointer and expected text. Field names in the JSON must therefore match the names
 * given in the Reflect functions.
 */
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ResourceStore.h"
#include "platform/content/Template.h"
#include "platform/object/EngineTestSupport.h"

namespace content_test {

using engine::Color;
using engine::Component;
using engine::ContentError;
using engine::GameObject;
using engine::Ref;
using engine::Transform;
using enginetest::Near;
using enginetest::SameRotation;

// The values leave a gap so that a number in the JSON is matched by value, not by position: 7
// means Right, while 3 is refused.
enum class Lane { Left = 1, Right = 7 };

// A plain record that is reflected but is not a component, used as a single field, in a vector and
// as a row of Table. Fields left out keep these defaults: {"name":"b","tags":[9]} leaves weight at
// 0.
struct Weighted {
    std::string name;
    float weight = 0.0f;
    std::vector<int> tags;
    // These strings are the JSON keys the record accepts. Any other key is an error that names it,
    // as the misspelt "wieght" case shows.
    static void Reflect(engine::Reflector<Weighted>& r) {
        r.Field("name", &Weighted::name).Field("weight", &Weighted::weight).Field("tags", &Weighted::tags);
    }
};

// The root of a data asset file, reached through AssetRef from a component or loaded directly by
// path.
struct Table {
    std::vector<Weighted> rows;
    int version = 0;
    static void Reflect(engine::Reflector<Table>& r) {
        r.Field("rows", &Table::rows).Field("version", &Table::version);
    }
};

// The target for component references. It sits on the Body child, so the probe's references have
// to cross from one object to another.
struct CtBody : Component {
    float m_radius = 0.0f;
    static void Reflect(engine::Reflector<CtBody>& r) { r.Field("m_radius", &CtBody::m_radius); }
};

// Holds one field for each kind of value that content can bind. To cover a new kind, add the field
// here, its name in Reflect, a value in PROBE_TEMPLATE, a check in EveryFieldKindBinds and, where
// it can be malformed, a bad case.
struct CtProbe : Component {
    bool m_bool = false;
    int m_int = 0;
    float m_float = 0.0f;
    std::string m_string;
    glm::vec2 m_vec2{0};
    glm::vec3 m_vec3{0};
    glm::vec4 m_vec4{0};
    // The same type written in two ways: three numbers are Euler angles in degrees, four are a
    // quaternion in x, y, z, w order. The glm constructor takes w first, so both start as the
    // identity.
    glm::quat m_euler{1, 0, 0, 0};
    glm::quat m_xyzw{1, 0, 0, 0};
    Color m_colorArray;
    Color m_colorHex;
    // Both start as Left and are given Right in the template, one by name and one by number, so a
    // value that failed to bind would show.
    Lane m_laneByName = Lane::Left;
    Lane m_laneByNumber = Lane::Left;
    std::vector<int> m_ints;
    std::vector<Weighted> m_records;
    Weighted m_record;
    std::array<float, 2> m_pair{};
    // References inside the instantiated tree. In JSON each is a string that starts with #,
    // followed by a path from the template's root.
    Ref<GameObject> m_grandchild;
    Ref<GameObject> m_root;
    Ref<CtBody> m_body;
    // Typed as the base class, so it can hold the CtBody that the reference names.
    Ref<Component> m_anyBody;
    std::vector<Ref<GameObject>> m_lanes;
    engine::TemplateRef m_template;
    engine::AssetRef<Table> m_table;
    // Reflected but left out of the template on purpose, to show that an absent field keeps its
    // initial value.
    int m_untouched = 42;

    // A field missing from this list would make its key in PROBE_TEMPLATE an unknown field, and
    // the whole template would fail to load.
    static void Reflect(engine::Reflector<CtProbe>& r) {
        r.Field("m_bool", &CtProbe::m_bool)
            .Field("m_int", &CtProbe::m_int)
            .Field("m_float", &CtProbe::m_float)
            .Field("m_string", &CtProbe::m_string)
            .Field("m_vec2", &CtProbe::m_vec2)
            .Field("m_vec3", &CtProbe::m_vec3)
            .Field("m_vec4", &CtProbe::m_vec4)
            .Field("m_euler", &CtProbe::m_euler)
            .Field("m_xyzw", &CtProbe::m_xyzw)
            .Field("m_colorArray", &CtProbe::m_colorArray)
            .Field("m_colorHex", &CtProbe::m_colorHex)
            .Field("m_laneByName", &CtProbe::m_laneByName)
            .Field("m_laneByNumber", &CtProbe::m_laneByNumber)
            .Field("m_ints", &CtProbe::m_ints)
            .Field("m_records", &CtProbe::m_records)
            .Field("m_record", &CtProbe::m_record)
            .Field("m_pair", &CtProbe::m_pair)
            .Field("m_grandchild", &CtProbe::m_grandchild)
            .Field("m_root", &CtProbe::m_root)
            .Field("m_body", &CtProbe::m_body)
            .Field("m_anyBody", &CtProbe::m_anyBody)
            .Field("m_lanes", &CtProbe::m_lanes)
            .Field("m_template", &CtProbe::m_template)
            .Field("m_table", &CtProbe::m_table)
            .Field("m_untouched", &CtProbe::m_untouched);
    }
};

}  // namespace content_test

// Gives content the names of Lane's values. A specialisation of an engine template cannot be
// declared inside content_test, so that namespace is closed before this and reopened after it.
template <>
struct engine::EnumTraits<content_test::Lane> {
    static std::span<const std::pair<std::string_view, content_test::Lane>> Entries() {
        // Static, because the returned span points into the array and must outlive the call. The
        // bad cases expect the error text to list the names in this order.
        static const std::pair<std::string_view, content_test::Lane> entries[] = {{"Left", content_test::Lane::Left},
                                                                                  {"Right", content_test::Lane::Right}};
        return entries;
    }
};

namespace content_test {
namespace {

// The good template, with a value for every probe field but m_untouched. "#" is the root,
// "#Child/Grandchild" a node below it and "#Body:CtBody" a component on a node. The nodes referred
// to appear after the component that names them, so references have to be resolved against the
// whole tree and not in reading order.
constexpr const char* PROBE_TEMPLATE = R"({
  "name": "Probe", "tag": "Player", "layer": 10,
  "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2] },
  "components": [
    { "type": "CtProbe",
      "m_bool": true, "m_int": -12, "m_float": 2.5, "m_string": "hello",
      "m_vec2": [1, 2], "m_vec3": [1, 2, 3], "m_vec4": [1, 2, 3, 4],
      "m_euler": [0, 90, 0], "m_xyzw": [0, 0, 0.7071068, 0.7071068],
      "m_colorArray": [0.25, 0.5, 0.75], "m_colorHex": "#FF800040",
      "m_laneByName": "Right", "m_laneByNumber": 7,
      "m_ints": [3, 1, 2],
      "m_records": [ { "name": "a", "weight": 0.5 }, { "name": "b", "tags": [9] } ],
      "m_record": { "name": "solo", "weight": 3, "tags": [1, 2] },
      "m_pair": [0.5, 1.5],
      "m_grandchild": "#Child/Grandchild", "m_root": "#",
      "m_body": "#Body:CtBody", "m_anyBody": "#Body:CtBody",
      "m_lanes": ["#Child", "#Body"],
      "m_template": "Prefabs/Other", "m_table": "Tables/Weights" } ],
  "children": [
    { "name": "Body", "components": [ { "type": "CtBody", "m_radius": 0.4 } ] },
    { "name": "Child", "active": false, "children": [ { "name": "Grandchild" } ] } ] })";

// Base of all the tests here. The engine is rebuilt for each test, so files and objects made by
// one test do not reach the next one's engine.
class ContentTest : public enginetest::EngineFixture {
protected:
    // The types must be registered before a template that names them is loaded, since an unknown
    // type is an error. SetUp runs for every test, so the global registry has to accept the same
    // names repeatedly.
    void SetUp() override {
        engine::ComponentRegistry::Global().Register<CtProbe>("CtProbe");
        engine::ComponentRegistry::Global().Register<CtBody>("CtBody");
        WriteContent("Prefabs/Probe.json", PROBE_TEMPLATE);
        WriteContent("Prefabs/Other.json", R"({ "name": "Other" })");
        WriteContent("Tables/Weights.json",
                     R"({ "version": 3, "rows": [ { "name": "x", "weight": 1 }, { "name": "y", "weight": 2 } ] })");
        MakeEngine();
    }
};

TEST_F(ContentTest, EveryFieldKindBinds) {
    engine::ResourceStore& store = GetEngine().GetResources();
    auto tmpl = store.LoadTemplate("Prefabs/Probe");
    // The store is passed along with the world, as the template refers to another template and to
    // a table.
    GameObject& root = engine::Instantiate(GetWorld(), *tmpl, nullptr, nullptr, nullptr, &store);
    CtProbe* p = root.GetComponent<CtProbe>();
    // Fatal, because everything below reads through p.
    ASSERT_NE(p, nullptr);

    EXPECT_EQ(root.Name(), "Probe");
    EXPECT_EQ(root.Tag(), "Player");
    EXPECT_EQ(root.Layer(), 10);
    EXPECT_TRUE(Near(root.GetTransform().LocalPosition(), {1, 2, 3}));
    EXPECT_TRUE(Near(root.GetTransform().LocalScale(), {2, 2, 2}));
    // A turn of 90 degrees about y takes the forward axis from +z to +x.
    EXPECT_TRUE(Near(root.GetTransform().Forward(), {1, 0, 0}));

    EXPECT_TRUE(p->m_bool);
    EXPECT_EQ(p->m_int, -12);
    EXPECT_FLOAT_EQ(p->m_float, 2.5f);
    EXPECT_EQ(p->m_string, "hello");
    EXPECT_EQ(p->m_vec2, glm::vec2(1, 2));
    EXPECT_EQ(p->m_vec3, glm::vec3(1, 2, 3));
    EXPECT_EQ(p->m_vec4, glm::vec4(1, 2, 3, 4));
    EXPECT_TRUE(SameRotation(p->m_euler, engine::EulerDegrees({0, 90, 0})));
    // 0.7071068 is the sine and cosine of 45 degrees, half the turn. This also pins the order of
    // the four numbers: read with w first they would be a different rotation, and x would not land
    // on y.
    EXPECT_TRUE(Near(p->m_xyzw * glm::vec3(1, 0, 0), {0, 1, 0}));  // 90 degrees about z
    // Three numbers give an opaque colour: alpha defaults to 1.
    EXPECT_EQ(p->m_colorArray, (Color{0.25f, 0.5f, 0.75f, 1.0f}));
    // The hex digits run red, green, blue, alpha: FF is 255, 80 is 128, 00 is 0 and 40 is 64, each
    // divided by 255.
    EXPECT_FLOAT_EQ(p->m_colorHex.r, 1.0f);
    EXPECT_FLOAT_EQ(p->m_colorHex.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(p->m_colorHex.b, 0.0f);
    EXPECT_FLOAT_EQ(p->m_colorHex.a, 64.0f / 255.0f);
    EXPECT_EQ(p->m_laneByName, Lane::Right);
    EXPECT_EQ(p->m_laneByNumber, Lane::Right);
    EXPECT_EQ(p->m_ints, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(p->m_records.size(), 2u);
    EXPECT_EQ(p->m_records[0].name, "a");
    EXPECT_FLOAT_EQ(p->m_records[0].weight, 0.5f);
    // This record gives no weight and the first gives no tags; both forms are accepted.
    EXPECT_EQ(p->m_records[1].tags, (std::vector<int>{9}));
    EXPECT_EQ(p->m_record.name, "solo");
    EXPECT_EQ(p->m_record.tags, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(p->m_pair[1], 1.5f);
    EXPECT_EQ(p->m_untouched, 42);  // absent fields keep their default

    Transform* grandchild = root.GetTransform().Find("Child/Grandchild");
    ASSERT_NE(grandchild, nullptr);
    // The reference must point at the live object made by this Instantiate call, so addresses are
    // compared, not names.
    EXPECT_EQ(p->m_grandchild.Get(), &grandchild->GetGameObject());
    EXPECT_EQ(p->m_root.Get(), &root);
    GameObject& body = root.GetTransform().Find("Body")->GetGameObject();
    EXPECT_EQ(p->m_body.Get(), body.GetComponent<CtBody>());
    EXPECT_FLOAT_EQ(p->m_body->m_radius, 0.4f);
    // The base-typed reference resolves to the same component as the typed one.
    EXPECT_EQ(p->m_anyBody.Get(), body.GetComponent<CtBody>());
    ASSERT_EQ(p->m_lanes.size(), 2u);
    // Child is inactive in the template, and references to it and to its own child still resolve.
    EXPECT_EQ(p->m_lanes[0]->Name(), "Child");
    EXPECT_EQ(p->m_lanes[1].Get(), &body);
    EXPECT_FALSE(root.GetTransform().Find("Child")->GetGameObject().ActiveSelf());

    ASSERT_TRUE(p->m_template);
    // Loading the path again must return the very template the field holds, so one file yields one
    // shared template. The table below is checked in the same way.
    EXPECT_EQ(p->m_template.target, store.LoadTemplate("Prefabs/Other"));
    EXPECT_EQ(p->m_template.target->Root().name, "Other");
    ASSERT_TRUE(p->m_table);
    EXPECT_EQ(p->m_table->version, 3);
    ASSERT_EQ(p->m_table->rows.size(), 2u);
    EXPECT_FLOAT_EQ(p->m_table->rows[1].weight, 2.0f);
    EXPECT_EQ(p->m_table.asset, (store.LoadAsset<Table>("Tables/Weights")));
}

// One broken template and the error it must give. The path is compared whole, while `says` may be
// any part of the expectation text.
struct BadCase {
    const char* name;
    const char* json;  // the template file
    const char* path;  // the JSON pointer expected in the error
    const char* says;  // a part of what the error says was expected
};

// Adds a BadCase parameter to the fixture, so each case runs as its own test with its own engine
// and files.
class ContentBadFileTest : public ContentTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ContentBadFileTest, FailsNamingFilePathAndExpectation) {
    const BadCase& c = GetParam();
    WriteContent("Prefabs/Bad.json", c.json);
    // Taken before the load, so that objects built from the valid parts of a file and left behind
    // would show.
    size_t before = GetWorld().ObjectCount();
    try {
        GetEngine().GetResources().LoadTemplate("Prefabs/Bad");
        // FAIL returns from the test, so the checks after the catch run only when the load threw.
        FAIL() << "loaded";
    } catch (const ContentError& e) {
        EXPECT_NE(e.File().find("Prefabs/Bad.json"), std::string::npos) << e.File();
        EXPECT_EQ(e.JsonPath(), c.path) << e.what();
        EXPECT_NE(e.Expected().find(c.says), std::string::npos) << e.what();
        // The path must also be in the message itself, since that is what someone who sees just
        // what() has to go by.
        EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
    EXPECT_EQ(GetWorld().ObjectCount(), before);  // checking builds nothing in the world
    // Not cached: asking again fails again.
    EXPECT_THROW(GetEngine().GetResources().LoadTemplate("Prefabs/Bad"), ContentError);
}

// The first member becomes the test's name through the function at the end, so it must be unique
// and made of letters and digits. 3000000000 is past the 32-bit limit of 2147483647, and
// 18446744073709551615 is past signed 64 bits too, where a careless cast would give -1. Faults of
// the file as a whole report "/". The float 1e400 is one of these: it exceeds what a double can
// hold, so parsing fails before any field is known.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentBadFileTest,
    ::testing::Values(
        BadCase{"IntGivenString", R"({"components":[{"type":"CtProbe","m_int":"seven"}]})", "/components/0/m_int",
                "expected an integer"},
        BadCase{"IntGivenFraction", R"({"components":[{"type":"CtProbe","m_int":1.5}]})", "/components/0/m_int",
                "expected an integer"},
        BadCase{"IntTooBig", R"({"components":[{"type":"CtProbe","m_int":3000000000}]})", "/components/0/m_int",
                "32-bit"},
        BadCase{"IntHugeUnsigned", R"({"components":[{"type":"CtProbe","m_int":18446744073709551615}]})",
                "/components/0/m_int", "32-bit"},
        BadCase{"FloatGivenBool", R"({"components":[{"type":"CtProbe","m_float":true}]})", "/components/0/m_float",
                "expected a number"},
        BadCase{"BoolGivenNumber", R"({"components":[{"type":"CtProbe","m_bool":1}]})", "/components/0/m_bool",
                "true or false"},
        BadCase{"StringGivenNull", R"({"components":[{"type":"CtProbe","m_string":null}]})", "/components/0/m_string",
                "expected a string"},
        BadCase{"Vec3TooShort", R"({"components":[{"type":"CtProbe","m_vec3":[1,2]}]})", "/components/0/m_vec3",
                "3 numbers"},
        BadCase{"Vec3WithAStringInside", R"({"components":[{"type":"CtProbe","m_vec3":[1,"2",3]}]})",
                "/components/0/m_vec3", "3 numbers"},
        BadCase{"Vec2OfStrings", R"({"components":[{"type":"CtProbe","m_vec2":["a","b"]}]})", "/components/0/m_vec2",
                "2 numbers"},
        BadCase{"ZeroQuaternion", R"({"components":[{"type":"CtProbe","m_xyzw":[0,0,0,0]}]})", "/components/0/m_xyzw",
                "non-zero"},
        BadCase{"ColorBadHex", R"({"components":[{"type":"CtProbe","m_colorHex":"#GG0000"}]})",
                "/components/0/m_colorHex", "colour"},
        BadCase{"ColorOutOfRange", R"({"components":[{"type":"CtProbe","m_colorArray":[2,0,0]}]})",
                "/components/0/m_colorArray", "colour"},
        BadCase{"EnumUnknownName", R"({"components":[{"type":"CtProbe","m_laneByName":"Middle"}]})",
                "/components/0/m_laneByName", "one of Left, Right"},
        BadCase{"EnumUnknownNumber", R"({"components":[{"type":"CtProbe","m_laneByNumber":3}]})",
                "/components/0/m_laneByNumber", "one of Left, Right"},
        BadCase{"VectorElement", R"({"components":[{"type":"CtProbe","m_ints":[1,"two"]}]})", "/components/0/m_ints/1",
                "expected an integer"},
        BadCase{"RecordField", R"({"components":[{"type":"CtProbe","m_records":[{},{"weight":"x"}]}]})",
                "/components/0/m_records/1/weight", "expected a number"},
        BadCase{"RecordUnknownField", R"({"components":[{"type":"CtProbe","m_record":{"wieght":1}}]})",
                "/components/0/m_record/wieght", "unknown field 'wieght'"},
        BadCase{"UnknownField", R"({"components":[{"type":"CtProbe","m_nope":1}]})", "/components/0/m_nope",
                "unknown field 'm_nope'"},
        BadCase{"UnknownComponentType", R"({"components":[{"type":"CtNoSuchType"}]})", "/components/0/type",
                "unknown component type 'CtNoSuchType'"},
        BadCase{"ComponentWithoutType", R"({"components":[{"m_int":1}]})", "/components/0", "\"type\""},
        BadCase{"UnknownNodeKey", R"({"name":"A","children":[{"name":"B","colour":1}]})", "/children/0/colour",
                "unknown key 'colour'"},
        BadCase{"UnknownTransformKey", R"({"transform":{"pos":[0,0,0]}})", "/transform/pos", "unknown key 'pos'"},
        BadCase{"LayerOutOfRange", R"({"layer":40})", "/layer", "0 to 31"},
        BadCase{"NameNotString", R"({"name":5})", "/name", "expected a string"},
        BadCase{"ReferenceNamesNothing", R"({"components":[{"type":"CtProbe","m_grandchild":"#Nope/Gone"}]})",
                "/components/0/m_grandchild", "'#Nope/Gone' names none"},
        BadCase{"ReferenceWithoutHash", R"({"components":[{"type":"CtProbe","m_root":"Body"}]})",
                "/components/0/m_root", "reference inside the tree"},
        BadCase{"ReferenceToMissingComponent",
                R"({"components":[{"type":"CtProbe","m_body":"#Child:CtBody"}],"children":[{"name":"Child"}]})",
                "/components/0/m_body", "carrying a component"},
        BadCase{"ReferenceToUnknownType", R"({"components":[{"type":"CtProbe","m_body":"#:Nonsense"}]})",
                "/components/0/m_body", "unknown component type 'Nonsense'"},
        BadCase{"ReferenceInVector", R"({"components":[{"type":"CtProbe","m_lanes":["#","#Lost"]}]})",
                "/components/0/m_lanes/1", "names none"},
        BadCase{"MissingTemplate", R"({"components":[{"type":"CtProbe","m_template":"Prefabs/Missing"}]})",
                "/components/0/m_template", "existing template"},
        BadCase{"TemplateOutsideContent", R"({"components":[{"type":"CtProbe","m_template":"../secret"}]})",
                "/components/0/m_template", "existing template"},
        BadCase{"MissingAsset", R"({"components":[{"type":"CtProbe","m_table":"Tables/Missing"}]})",
                "/components/0/m_table", "existing data asset"},
        BadCase{"NumberOutOfRange", R"({"components":[{"type":"CtProbe","m_float":1e400}]})", "/", "JSON"},
        BadCase{"InvalidSyntax", R"({ "name": "A", )", "/", "expected valid JSON"},
        BadCase{"NotAnObject", R"([1, 2, 3])", "/", "expected an object node"},
        BadCase{"ASceneWhereATemplateBelongs", R"({"objects": [{"name": "A"}]})", "/",
                "expected a template (one root object"}),
    [](const auto& info) { return std::string(info.param.name); });

// The template itself is well formed and the fault lies in the table it names. The error must
// carry the table's file and a path inside that file, not the place in the template where the
// reference stands.
TEST_F(ContentTest, ABadNestedFileIsTheOneNamed) {
    WriteContent("Tables/Broken.json", R"({ "version": 1, "rows": [ { "weight": [] } ] })");
    WriteContent("Prefabs/UsesBroken.json",
                 R"({ "components": [ { "type": "CtProbe", "m_table": "Tables/Broken" } ] })");
    try {
        GetEngine().GetResources().LoadTemplate("Prefabs/UsesBroken");
        FAIL() << "loaded";
    } catch (const ContentError& e) {
        EXPECT_NE(e.File().find("Tables/Broken.json"), std::string::npos) << e.what();
        EXPECT_EQ(e.JsonPath(), "/rows/0/weight");
    }
    // A sound table loads from the same store after the failure, and an empty list of rows is
    // valid.
    WriteContent("Tables/WithReference.json", R"({ "rows": [], "version": 1 })");
    EXPECT_EQ(GetEngine().GetResources().LoadAsset<Table>("Tables/WithReference")->version, 1);
}

// Files that a tree walk would follow too deep, or that say one thing twice.
TEST_F(ContentTest, DeepNestingDuplicateKeysAndHugeFilesAreRefusedWithTheirPlace) {
    // Repeats `open`, adds `inner`, then repeats `close`: nested(2, "[", "]", "") gives [[]].
    auto nested = [](int depth, const std::string& open, const std::string& close, const std::string& inner) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += inner;
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    struct Case {
        std::string name;
        std::string json;
        // A prefix is enough because the exact depth at which the loader stops is not part of the
        // test.
        std::string path;  // a prefix of the JSON path named
        std::string says;
    };
    // The deep files would take a recursive walk down 100000 steps or more, so they must be
    // stopped by the limit of 64 and not by the stack. In the repeated-key cases the path names
    // the key itself, inside the right child. The last file holds MAX_FILE_BYTES letters plus 11
    // characters of JSON around them, so it is just over the size limit.
    const std::vector<Case> cases{
        {"children 100000 deep", nested(100000, R"({"children":[)", "]}", "{}"), "/children/0/children/0",
         "nesting at most 64"},
        {"a field 100000 deep", R"({"components":[{"type":"CtProbe","m_ints":)" + nested(100000, "[", "]", "") + "}]}",
         "/components/0/m_ints/0/0", "nesting at most 64"},
        {"a key twice", R"({"name":"A","children":[{"name":"B"},{"name":"C","layer":1,"layer":2}]})",
         "/children/1/layer", "\"layer\" is given twice"},
        {"a component field twice", R"({"components":[{"type":"CtProbe","m_int":1,"m_int":2}]})", "/components/0/m_int",
         "given twice"},
        {"a file too large", R"({"name":")" + std::string(engine::ResourceStore::MAX_FILE_BYTES, 'x') + R"("})", "/",
         "at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is overwritten for each case, which works because a failed load is not
        // cached.
        WriteContent("Prefabs/Bad.json", c.json);
        try {
            GetEngine().GetResources().LoadTemplate("Prefabs/Bad");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(e.File().find("Prefabs/Bad.json"), std::string::npos) << e.File();
            // rfind with position 0 finds a match only at the very start, so this tests for a
            // prefix.
            EXPECT_EQ(e.JsonPath().rfind(c.path, 0), 0u) << e.JsonPath();
            // "/children/0" is 11 characters, so even 64 of them make 704, below the bound of 768.
            // A path that followed all 100000 levels would be over a million characters long.
            EXPECT_LT(e.JsonPath().size(), 64u * 12) << "the path is capped with the nesting";
            EXPECT_NE(e.Expected().find(c.says), std::string::npos) << e.what();
        }
    }
    // The limit leaves room for any real file: 60 levels load.
    WriteContent("Prefabs/Deep.json", nested(29, R"({"children":[)", "]}", "{}"));
    // Each of the 29 repeats opens an object and an array, so the 58 levels and the innermost
    // object stay below the limit of 64.
    EXPECT_NO_THROW(GetEngine().GetResources().LoadTemplate("Prefabs/Deep"));
}

// A scene holds a list of root objects, so the paths in its errors start with /objects and the
// index. Below that, nodes, components and references follow the rules of templates.
TEST_F(ContentTest, SceneFilesAreCheckedLikeTemplates) {
    struct Case {
        const char* json;
        const char* path;
    };
    // An unknown key beside "objects" is named by its own path, but "objects" of the wrong type is
    // a fault of the whole file and reports "/". In the last case the reference is looked up in
    // the tree of its own object and finds nothing there.
    for (Case c :
         {Case{R"({ "objects": [ { "name": "A" } ], "extra": 1 })", "/extra"}, Case{R"({ "objects": { } })", "/"},
          Case{R"({ "objects": [ { "name": "A" }, { "name": "B", "layer": "x" } ] })", "/objects/1/layer"},
          Case{R"({ "objects": [ { "components": [ { "type": "CtProbe", "m_root": "#Missing" } ] } ] })",
               "/objects/0/components/0/m_root"}}) {
        SCOPED_TRACE(c.json);
        WriteContent("scenes/BadScene.json", c.json);
        // A new store for each case over the same content folder, so no result can come from an
        // earlier case.
        engine::ResourceStore fresh(ContentDir());
        try {
            // Scenes are asked for by bare name; the folder and the extension are added by the
            // store, as the file name in the error shows.
            fresh.LoadScene("BadScene");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.JsonPath(), c.path) << e.what();
            EXPECT_NE(e.File().find("scenes/BadScene.json"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace content_test
