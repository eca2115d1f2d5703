/*
 * Checks how asset and sprite loads started from Lua come back as events, and the helpers that
 * turn assets and paths into sprites. The fixture writes small images, atlases and other files,
 * then registers Lua handlers that flatten each event into one text line in the global `got`. A
 * test starts a load, steps the host so that the events are delivered, and compares the lines. The
 * remaining tests call the C++ helpers directly, or create event records in Lua and look at them
 * before and after clearing.
 */
#include "lua_host/ui_extension_loading.hpp"

#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua_host/load_event_args.hpp"
#include "platform/engine/render_texture.hpp"
#include "platform/framework/loaded_assets.hpp"
#include "tests/support/boot_fixture.hpp"

namespace brem_test {
namespace {

using test_support::BootFixture;

// Appends the four bytes with the most significant first, the order PNG uses for its integers. 13,
// for example, becomes 00 00 00 0D.
void BigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

// A PNG file of that size: the loader reads the IHDR chunk only.
std::string Png(std::uint32_t width, std::uint32_t height) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  // The chunk's length counts its data only: 4 bytes of width, 4 of height and the 5 added below
  // make 13. The four letters of the chunk type are not counted.
  BigEndian(out, 13);
  std::string chunk = "IHDR";
  BigEndian(chunk, width);
  BigEndian(chunk, height);
  // The explicit length is needed because the bytes include zeros; without it the string would end
  // at the first zero, after two bytes.
  chunk += std::string("\x08\x06\x00\x00\x00", 5);
  out += chunk;
  // The checksum covers the chunk type and its data but not the length, which is why those two are
  // gathered in `chunk` before being appended.
  BigEndian(out, static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(chunk.data()),
                                                  static_cast<uInt>(chunk.size()))));
  // Two chunks without data, each made of a zero length, a type and a checksum, 12 bytes apiece
  // and 24 together. The count must be given, since the literal starts with a zero byte and would
  // otherwise yield an empty string.
  out += std::string("\0\0\0\0IDAT\x35\xaf\x06\x1e\0\0\0\0IEND\xae\x42\x60\x82", 24);
  return out;
}

// Places the sprites side by side as 8 by 8 squares in the order given, so the first gets the rect
// 0, 0, 8, 8 and the second 8, 0, 8, 8. The texture must be at least 8 wide for each sprite, hence
// the 16 by 8 image for the two sprites of A/B. Names are pasted into the JSON unescaped, so they
// must not hold quotes or backslashes.
std::string Atlas(const std::string& texture, const std::vector<std::string>& sprites) {
  std::string list;
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    list += (i ? ", " : "") + std::string(R"({"name": ")") + sprites[i] + R"(", "rect": [)" +
            std::to_string(8 * i) + ", 0, 8, 8]}";
  }
  return R"({"format": "brem-atlas", "version": 1, "texture": ")" + texture + R"(", "sprites": [)" + list +
         "]}";
}

// Every load record, as one line of its fields.
constexpr const char* kRecorder = R"(
  got = {}
  local function t(v) if v == nil then return "nil" end return tostring(v) end
  local function name(o) if o == nil then return "nil" end return o.name end
  local function add(line) got[#got + 1] = line end
  function StatusName(v)
    for _, n in ipairs({"Success", "NotExist", "NotReady", "DependencyError", "TypeError", "AssetError"}) do
      if Framework.LoadResourceStatus[n] == v then return n end
    end
    return "?" .. t(v)
  end
  Brem.LuaCallStatic.AddEvent(Brem.LoadAssetSuccessEventArgs.EventId, function(sender, e)
    add("asset ok " .. e.AssetName .. " asset=" .. name(e.Asset) .. " user=" .. t(e.UserData) ..
        " sender=" .. t(sender) .. " timed=" .. t(e.Duration >= 0))
  end)
  Brem.LuaCallStatic.AddEvent(Brem.LoadAssetFailureEventArgs.EventId, function(sender, e)
    add("asset failed " .. e.AssetName .. " " .. StatusName(e.Status) .. " [" .. e.Message .. "] user=" .. t(e.UserData) ..
        " sender=" .. t(sender))
  end)
  Brem.LuaCallStatic.AddEvent(Brem.LoadSpriteSuccessEventArgs.EventId, function(sender, e)
    local r = e.Sprite.rect
    add("sprite ok " .. e.SpriteName .. " atlas=" .. t(e.AtlasName) .. " sprite=" .. name(e.Sprite) ..
        " rect=" .. r.x .. "," .. r.y .. "," .. r.width .. "," .. r.height ..
        " asset=" .. name(e.Asset) .. " spriteAtlas=" .. name(e.SpriteAtlas) .. " user=" .. t(e.UserData) ..
        " sender=" .. t(sender))
  end)
  Brem.LuaCallStatic.AddEvent(Brem.LoadSpriteFailureEventArgs.EventId, function(sender, e)
    add("sprite failed " .. e.SpriteName .. " atlas=" .. t(e.AtlasName) .. " " .. StatusName(e.Status) .. " [" .. e.Message ..
        "] user=" .. t(e.UserData) .. " sender=" .. t(sender))
  end)
  return true)";

class UIExtensionLoadingTest : public testing::Test {
 protected:
  UIExtensionLoadingTest() : host_(BootFixture::ScriptsOnly()) {
    const std::string ui = "Assets/BundleResources/UI/";
    host_.Write(ui + "icon.png", Png(4, 2));
    host_.Write(ui + "A/B.spriteatlas", Atlas("B.png", {"c", "d"}));
    host_.Write(ui + "A/B.png", Png(16, 8));
    // The dot in the folder name checks that only the last part of a sprite path loses an
    // extension. The sprite `d` exists in this atlas too, but first in the row, so its rect tells
    // which atlas answered.
    host_.Write(ui + "A.B/C.spriteatlas", Atlas("C.png", {"d"}));
    host_.Write(ui + "A.B/C.png", Png(8, 8));
    host_.Write("Assets/BundleResources/Sounds/x.clip",
                R"({"format": "brem-clip", "version": 1, "frequency": 1000, "channels": 1, "samples": 10})");
    host_.Write("Assets/BundleResources/notes.txt", "hello");
    // This file exists but lies outside the bundle folder, so a path that climbs out with `..` has
    // a real target and must still be reported as missing.
    host_.Write("outside.txt", "not an asset");
    host_.Eval<bool>(kRecorder);
  }

  // Runs CALL and returns the one record line it led to.
  std::string Outcome(const std::string& call) {
    // Emptying `got` in the same chunk that makes the call keeps records of earlier calls out of
    // the count below.
    host_.Eval<bool>("got = {} " + call + " return true");
    EXPECT_EQ(host_.Eval<int>("return #got"), 0) << "events come in a later frame";
    host_.Step(2);
    EXPECT_EQ(host_.Eval<int>("return #got"), 1) << call;
    // The fallback gives an empty string when no record came, so the caller's comparison fails
    // with a readable value instead of a nil conversion.
    return host_.Eval<std::string>("return got[1] or ''");
  }

  BootFixture host_;
};

// The second argument of LoadAsset comes back as the event's user data and the sender stays nil.
// LoadSprite differs: there the second argument comes back as the sender.
TEST_F(UIExtensionLoadingTest, LoadAssetReportsWithTheArgumentsAndNoSender) {
  struct Case {
    std::string call;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"Brem.UIExtension.LoadAsset('Assets/BundleResources/UI/icon.png', 'a1', 0)",
       "asset ok Assets/BundleResources/UI/icon.png asset=Assets/BundleResources/UI/icon.png user=a1 "
       "sender=nil "
       "timed=true"},
      {"Brem.UIExtension.LoadAsset('Assets/BundleResources/Sounds/x.clip', 7, 3)",
       "asset ok Assets/BundleResources/Sounds/x.clip asset=Assets/BundleResources/Sounds/x.clip user=7 "
       "sender=nil "
       "timed=true"},
      {"Brem.UIExtension.LoadAsset('Assets/BundleResources/gone.txt', 'a2', 0)",
       "asset failed Assets/BundleResources/gone.txt NotExist [no asset is named "
       "\"Assets/BundleResources/gone.txt\"] "
       "user=a2 sender=nil"},
      {"Brem.UIExtension.LoadAsset('Assets/BundleResources/../../outside.txt', 'a3', 0)",
       "asset failed Assets/BundleResources/../../outside.txt NotExist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const std::string line = Outcome(c.call);
    // Only the start of the line is compared, because the last case stops after the status and
    // leaves the message text open.
    EXPECT_EQ(line.substr(0, c.line.size()), c.line);
    // That shortened case has no user data in its expected text, so it is looked for separately.
    if (c.line.find("outside") != std::string::npos) {
      EXPECT_NE(line.find("user=a3"), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(host_.Eval<bool>(R"(
    got = {}
    Brem.UIExtension.LoadAsset('Assets/BundleResources/UI/icon.png', nil, 0)
    return true)"));
  host_.Step(2);
  EXPECT_EQ(host_.Eval<std::string>("return got[1]"),
            "asset ok Assets/BundleResources/UI/icon.png asset=Assets/BundleResources/UI/icon.png user=nil "
            "sender=nil "
            "timed=true");
  // A call that returns nothing counts as nil in this expression and gives 0, while a returned
  // handle or number would give 1.
  EXPECT_EQ(host_.Eval<int>("return Brem.UIExtension.LoadAsset('Assets/BundleResources/UI/icon.png', nil, 0) "
                            "and 1 or 0"),
            0)
      << "no value comes back";
}

TEST_F(UIExtensionLoadingTest, ALoadCompletedWithoutAnAssetIsAFailureNamingIt) {
  // Calls the success callback by hand with a null asset, a result the loads above do not produce.
  // It must be turned into a failure event that still carries the user data.
  Brem::LoadAssetCallbacks().success("Assets/BundleResources/empty", nullptr, 0.5f,
                                     std::any(std::string("a4")));
  host_.Step(2);
  EXPECT_EQ(
      host_.Eval<std::string>("return got[1]"),
      "asset failed Assets/BundleResources/empty NotExist [load asset:Assets/BundleResources/empty, failed] "
      "user=a4 sender=nil");
}

TEST_F(UIExtensionLoadingTest, SpritesLoadFromTheUIFolderAndFromAtlasFolders) {
  struct Case {
    std::string call;
    std::string line;
  };
  // For atlas paths the folder becomes the atlas and the last part the sprite: 'A/B/c.png' looks
  // for `c` in A/B.spriteatlas. `d` is second in that atlas, so its rect starts at x = 8, while in
  // A.B/C it is first and starts at 0. 'icon.png' has no folder, so no atlas can be named and the
  // event's AtlasName is nil.
  const std::vector<Case> cases = {
      {"Brem.UIExtension.LoadSprite('icon.png', 'img', 0)",
       "sprite ok icon.png atlas=nil sprite=Assets/BundleResources/UI/icon.png rect=0.0,0.0,4.0,2.0 "
       "asset=Assets/BundleResources/UI/icon.png spriteAtlas=nil user=nil sender=img"},
      {"Brem.UIExtension.LoadSprite('none.png', 'img', 0)",
       "sprite failed none.png atlas=nil NotExist [no asset is named \"Assets/BundleResources/UI/none.png\"] "
       "user=nil "
       "sender=img"},
      {"Brem.UIExtension.LoadSpriteFromAtlas('A/B/c.png', 'img', 0)",
       "sprite ok c atlas=A/B.spriteatlas sprite=c rect=0.0,0.0,8.0,8.0 asset=nil "
       "spriteAtlas=Assets/BundleResources/UI/A/B.spriteatlas user=nil sender=img"},
      {"Brem.UIExtension.LoadSpriteFromAtlas('A/B/d', 'img', 0)",
       "sprite ok d atlas=A/B.spriteatlas sprite=d rect=8.0,0.0,8.0,8.0 asset=nil "
       "spriteAtlas=Assets/BundleResources/UI/A/B.spriteatlas user=nil sender=img"},
      {"Brem.UIExtension.LoadSpriteFromAtlas('A.B/C/d', 'img', 0)",
       "sprite ok d atlas=A.B/C.spriteatlas sprite=d rect=0.0,0.0,8.0,8.0 asset=nil "
       "spriteAtlas=Assets/BundleResources/UI/A.B/C.spriteatlas user=nil sender=img"},
      {"Brem.UIExtension.LoadSpriteFromAtlas('A/B/zz.png', 'img', 0)",
       "sprite failed zz atlas=A/B.spriteatlas NotExist [load sprite altas:A/B/zz.png, failed. sprite:zz is "
       "not in "
       "altas:A/B.spriteatlas] user=nil sender=img"},
      {"Brem.UIExtension.LoadSpriteFromAtlas('Gone/e.png', 'img', 0)",
       "sprite failed e atlas=Gone.spriteatlas NotExist [no asset is named "
       "\"Assets/BundleResources/UI/Gone.spriteatlas\"] user=nil sender=img"},
      {"Brem.UIExtension.LoadSpriteFromAtlas('icon.png', 'img', 0)",
       "sprite failed icon atlas=nil NotExist [load sprite altas:icon.png, failed] user=nil sender=img"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The whole line is compared, so the wording of the failure messages is fixed by these cases
    // as well.
    EXPECT_EQ(Outcome(c.call), c.line);
  }
  // The atlas file exists but is not an image, so the status is TypeError rather than NotExist.
  // The first 50 characters run just past the status and leave out the message.
  const std::string wrong_type = Outcome("Brem.UIExtension.LoadSprite('A/B.spriteatlas', 'img', 0)");
  EXPECT_EQ(wrong_type.substr(0, 50), "sprite failed A/B.spriteatlas atlas=nil TypeError ");
}

TEST(SpriteOfAssetTest, OnlyExactlyASpriteOrA2DTextureGivesASprite) {
  const auto texture = std::make_shared<engine::Texture2D>("tex", 6, 4);
  const auto from_texture = Brem::SpriteOfAsset(texture);
  ASSERT_NE(from_texture, nullptr);
  // The new sprite shares the texture it was given and covers all of it.
  EXPECT_EQ(from_texture->Texture(), texture);
  EXPECT_EQ(from_texture->GetRect(), engine::Rect(0, 0, 6, 4));
  // The pivot is in pixels: half of 6 by 4 is 3, 2.
  EXPECT_EQ(from_texture->Pivot(), engine::Vector2(3, 2)) << "the centre";

  const auto sprite = engine::Sprite::Create("s", texture);
  // An asset that already is a sprite is handed back as the same object, not wrapped in a new one.
  EXPECT_EQ(Brem::SpriteOfAsset(sprite), sprite);
  EXPECT_EQ(Brem::SpriteOfAsset(std::make_shared<engine::RenderTexture>("rt", 4, 4)), nullptr)
      << "a subtype of the 2D texture";
  EXPECT_EQ(Brem::SpriteOfAsset(std::make_shared<framework::TextAsset>("t", base::Bytes{})), nullptr);
  EXPECT_EQ(Brem::SpriteOfAsset(nullptr), nullptr);
}

TEST(SpriteOfAssetTest, TheFailureMessageNamesTheAssetsType) {
  const framework::TextAsset text("t", base::Bytes{});
  EXPECT_EQ(Brem::LoadSpriteFailedMessage("a/b.png", &text), "load sprite:a/b.png, failed TextAsset");
  // A null asset has no type to name, so the message says "null" in its place.
  EXPECT_EQ(Brem::LoadSpriteFailedMessage("a/b.png", nullptr), "load sprite:a/b.png, failed null");
}

TEST(AtlasSpritePathTest, TheFolderIsTheAtlasAndTheLastPartWithoutExtensionTheSprite) {
  struct Case {
    const char* path;
    std::optional<std::string> atlas;
    const char* sprite;
  };
  // Only the last extension goes, so 'A/c.d.png' gives the sprite `c.d`, and a dot in a folder
  // name is left alone. Without a slash there is no atlas at all, whereas the leading slash of
  // '/c' gives an empty folder and so the atlas name ".spriteatlas".
  const std::vector<Case> cases = {
      {"A/B/c.png", "A/B.spriteatlas", "c"}, {"A/B/c", "A/B.spriteatlas", "c"},
      {"A.B/C/d", "A.B/C.spriteatlas", "d"}, {"A/c.d.png", "A.spriteatlas", "c.d"},
      {"c.png", std::nullopt, "c"},          {"/c", ".spriteatlas", "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Brem::AtlasSpritePath split = Brem::SplitAtlasSpritePath(c.path);
    EXPECT_EQ(split.atlas_name, c.atlas);
    EXPECT_EQ(split.sprite_name, c.sprite);
  }
}

TEST(LoadEventArgsTest, CreateFillsInItsArgumentOrderAndClearEmptiesEveryField) {
  BootFixture host(BootFixture::ScriptsOnly());
  // Run here for its StatusName function, which the checks below use to turn status values into
  // words.
  host.Eval<bool>(kRecorder);
  // Lua and C++ must agree on the event's id, or handlers added from Lua would wait for an id that
  // C++ does not send.
  EXPECT_EQ(host.Eval<int>("return Brem.LoadSpriteSuccessEventArgs.EventId"),
            framework::EventIdOf<Brem::LoadSpriteSuccessEventArgs>());
  // After Clear the sprite name is an empty string, which adds nothing to the text, while the
  // atlas name, sprite, asset and user data are nil and the duration is 0.0. That is how
  // "nilnilnil0.0nil" comes about.
  EXPECT_EQ(host.Eval<std::string>(R"(
    local texture = Engine.Texture2D(2, 2)
    local sprite = Engine.Sprite.Create(texture, Engine.Rect(0, 0, 2, 2), Engine.Vector2(0.5, 0.5))
    local e = Brem.LoadSpriteSuccessEventArgs.Create("s", "A.spriteatlas", sprite, nil, texture, 0.5, "u")
    local filled = e.SpriteName .. " " .. e.AtlasName .. " " .. tostring(e.Sprite == sprite) .. " " ..
                   tostring(e.SpriteAtlas == nil) .. " " .. tostring(e.Asset == texture) .. " " .. e.Duration ..
                   " " .. e.UserData .. " " .. tostring(e.Id == Brem.LoadSpriteSuccessEventArgs.EventId)
    e:Clear()
    return filled .. " | " .. e.SpriteName .. tostring(e.AtlasName) .. tostring(e.Sprite) .. tostring(e.Asset) ..
           e.Duration .. tostring(e.UserData))"),
            "s A.spriteatlas true true true 0.5 u true | nilnilnil0.0nil");
  // A cleared status reads as Success, so the status of a record means something only until the
  // record is cleared.
  EXPECT_EQ(host.Eval<std::string>(R"(
    local a = Brem.LoadAssetFailureEventArgs.Create("n", Framework.LoadResourceStatus.TypeError, "m", 3)
    local b = Brem.LoadSpriteFailureEventArgs.Create("s", nil, Framework.LoadResourceStatus.AssetError, "m2", nil)
    local filled = a.AssetName .. StatusName(a.Status) .. a.Message .. a.UserData .. " " .. b.SpriteName ..
                   tostring(b.AtlasName) .. StatusName(b.Status) .. b.Message
    a:Clear()
    b:Clear()
    return filled .. " | " .. a.AssetName .. StatusName(a.Status) .. a.Message .. tostring(a.UserData) ..
           StatusName(b.Status))"),
            "nTypeErrorm3 snilAssetErrorm2 | SuccessnilSuccess");

  // Delivered records go back to the pool, cleared.
  host.Write("Assets/BundleResources/notes.txt", "hello");
  // The handler copies the fields into `seen` while the event is being delivered, and also keeps
  // the record itself in `kept` to show what becomes of it afterwards.
  host.Eval<bool>(R"(
    Brem.LuaCallStatic.AddEvent(Brem.LoadAssetSuccessEventArgs.EventId, function(_, e)
      kept = e
      seen = e.AssetName .. " " .. e.UserData
    end)
    Brem.UIExtension.LoadAsset("Assets/BundleResources/notes.txt", "u", 0)
    return true)");
  host.Step(2);
  EXPECT_EQ(host.Eval<std::string>("return seen"), "Assets/BundleResources/notes.txt u");
  // A handler that holds on to a record finds it emptied after delivery, so it must copy what it
  // needs while it runs.
  EXPECT_TRUE(host.Eval<bool>("return kept.AssetName == '' and kept.UserData == nil and kept.Asset == nil"));
}

}  // namespace
}  // namespace brem_test
