/*
 * Publishes the widgets under string names in two registries. The ComponentTypes entries name a
 * component's base and the typed setters for its values and references; the scripting::Class
 * entries name the fields, properties and methods a script can reach. The two lists are written
 * separately and often differ: GuideMask's mAction, for instance, is on the script side alone, so
 * a new member has to be added to each list that should know it. Control enters at
 * RegisterWidgetsExports, which runs one function per widget group. The strings are the lookup
 * keys, so a renamed C++ member must keep its string.
 */
#include "widgets/lua_exports.hpp"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/component_types.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/scroll_view.hpp"
#include "platform/engine/transform.hpp"
#include "platform/scripting/class_builder.hpp"
#include "widgets/animation_waits.hpp"
#include "widgets/blur_effect.hpp"
#include "widgets/blur_shader.hpp"
#include "widgets/common_button.hpp"
#include "widgets/drag_event.hpp"
#include "widgets/editor_list_view.hpp"
#include "widgets/guide_mask.hpp"
#include "widgets/joystick.hpp"
#include "widgets/lightning_chain.hpp"
#include "widgets/marker_components.hpp"
#include "widgets/outline_script.hpp"
#include "widgets/physic_listen_2d.hpp"
#include "widgets/pointer_event.hpp"
#include "widgets/scale_button.hpp"
#include "widgets/stylized_button.hpp"
#include "widgets/text_link_click.hpp"
#include "widgets/ui_gray_switch.hpp"
#include "widgets/ui_list_x.hpp"

namespace Brem {

namespace {

// The members both waits share; the caller adds the wait's own hash field.
template <class Wait>
scripting::Class<Wait> RegisterWait(const char* name) {
  using engine::Animator;
  // The builder is a temporary that ends with this statement, so it is moved into the return value
  // and the caller can go on chaining. The constructors and Init are wrapped in lambdas because a
  // constructor has no address to pass and a bare pointer to Init could not say which overload is
  // meant.
  return std::move(scripting::Class<Wait>(name)
      .Constructor([](Animator* animator, const std::string& state, int layer) {
        // The wait is held by a shared_ptr, so it lives as long as some holder keeps it. Leaving
        // out layer means 0.
        return std::make_shared<Wait>(animator, state, layer);
      }, scripting::Defaults(0))
      .Constructor([](Animator* animator, int hash, int layer) {
        return std::make_shared<Wait>(animator, hash, layer);
      }, scripting::Defaults(0))
      .Method("Init", [](Wait& self, Animator* animator, const std::string& state, int layer) {
        self.Init(animator, state, layer);
      }, scripting::Defaults(0))
      .Method("Init", [](Wait& self, Animator* animator, int hash, int layer) {
        self.Init(animator, hash, layer);
      }, scripting::Defaults(0))
      .Field("layer", &Wait::layer)
      .Field("animator", &Wait::animator)
      .Method("MoveNext", &Wait::MoveNext)
      .Property("Current", &Wait::Current)
      .Method("Reset", &Wait::Reset)
      .Method("GetEnumerator", &Wait::GetEnumerator));
}

void RegisterAnimationWaits() {
  // No constructor is registered, so this entry gives scripts no way to make the enumerator
  // themselves. Its MoveNext, Current and Reset carry the same names RegisterWait gives the waits,
  // so script code can step either kind alike.
  scripting::Class<AnimationWaitEnumerator>("Brem.AnimationWaitEnumerator")
      .Method("MoveNext", &AnimationWaitEnumerator::MoveNext)
      .Property("Current", &AnimationWaitEnumerator::Current)
      .Method("Reset", &AnimationWaitEnumerator::Reset);
  RegisterWait<WaitForAnimatorState>("Brem.WaitForAnimatorState")
      .Field("stateHash", &WaitForAnimatorState::stateHash);
  RegisterWait<WaitForAnimationDone>("Brem.WaitForAnimationDone")
      .Field("stateNameHash", &WaitForAnimationDone::stateNameHash)
      .Field("animationStarted", &WaitForAnimationDone::animationStarted)
      .Field("lastTime", &WaitForAnimationDone::lastTime);
}

// A template reference to the member's target type.
template <class Widget, class Target>
auto SetReference(engine::Handle<Target> Widget::*member) {
  // The member pointer is captured by value, so the setter can outlive this call. The types come
  // from the argument: SetReference(&GuideMask::mButton) yields a function taking a GuideMask and
  // a RectTransform pointer.
  return [member](Widget& widget, Target* target) { widget.*member = engine::MakeHandle(target); };
}

void RegisterGuideMask() {
  // Only the two placed parts can be set through this entry; the target and the action reach the
  // mask through Play. Both references are nullable, and Play closes the mask when mTargetArea is
  // missing.
  engine::ComponentTypes::Register<GuideMask>("Brem.GuideMask")
      .Base<engine::MaskableGraphic>()
      .Reference<engine::RectTransform>("mTargetArea", SetReference(&GuideMask::mTargetArea), engine::kNullable)
      .Reference<engine::RectTransform>("mButton", SetReference(&GuideMask::mButton), engine::kNullable);
  // Play only keeps the action it is given, so mAction is how a script gets it back to call it.
  // The corner fields, _maskRectLeftTop and the rest, are not registered and stay out of scripts'
  // reach.
  scripting::Class<GuideMask>("Brem.GuideMask")
      .Base<engine::MaskableGraphic>()
      .Field("mTargetArea", &GuideMask::mTargetArea)
      .Field("mButton", &GuideMask::mButton)
      .Field("mTarget", &GuideMask::mTarget)
      .Field("mTargetMin", &GuideMask::mTargetMin)
      .Field("mTargetMax", &GuideMask::mTargetMax)
      .Field("mAction", &GuideMask::mAction)
      .Method("Play", &GuideMask::Play)
      .Method("Close", &GuideMask::Close)
      .Method("IsRaycastLocationValid", &GuideMask::IsRaycastLocationValid)
      .Method("RefreshView", &GuideMask::RefreshView);
}

void RegisterOutline() {
  OutlineScript::RegisterShader();
  // These setters store the value and do nothing more; SetParams and _Refresh are not called here
  // but are registered as separate methods in the script list below.
  engine::ComponentTypes::Register<OutlineScript>("Brem.OutlineScript")
      .Base<engine::BaseMeshEffect>()
      .Property<engine::Color>("OutlineColor", [](OutlineScript& self, engine::Color color) { self.OutlineColor = color; })
      .Property<int>("OutlineWidth", [](OutlineScript& self, int width) { self.OutlineWidth = width; });
  scripting::Class<OutlineScript>("Brem.OutlineScript")
      .Base<engine::BaseMeshEffect>()
      .Field("OutlineColor", &OutlineScript::OutlineColor)
      .Field("OutlineWidth", &OutlineScript::OutlineWidth)
      .Method("ModifyMesh", &OutlineScript::ModifyMesh)
      .Method("CheckShader", &OutlineScript::CheckShader)
      .Method("SetShaderChannels", &OutlineScript::SetShaderChannels)
      .Method("SetParams", &OutlineScript::SetParams)
      .Method("_Refresh", &OutlineScript::_Refresh);
}

void RegisterBlurAndMarkers() {
  RegisterBlurShader();
  engine::ComponentTypes::Register<BlurEffect>("Brem.BlurEffect")
      .Base<engine::Component>()
      .Property<int>("DownSampleNum", [](BlurEffect& self, int value) { self.DownSampleNum = value; })
      .Property<float>("BlurSpreadSize", [](BlurEffect& self, float value) { self.BlurSpreadSize = value; })
      .Property<int>("BlurIterations", [](BlurEffect& self, int value) { self.BlurIterations = value; });
  scripting::Class<BlurEffect>("Brem.BlurEffect")
      .Base<engine::Component>()
      .Field("mCurShader", &BlurEffect::mCurShader)
      .Field("mBlurUITexture", &BlurEffect::mBlurUITexture)
      .Field("DownSampleNum", &BlurEffect::DownSampleNum)
      .Field("BlurSpreadSize", &BlurEffect::BlurSpreadSize)
      .Field("BlurIterations", &BlurEffect::BlurIterations)
      .Property("IsError", &BlurEffect::IsError)
      .Method("StartBlur", &BlurEffect::StartBlur)
      .Method("StopBlur", &BlurEffect::StopBlur);
  // _HideMat is reachable from scripts only, as the component entry holds the base alone.
  // SpriteAtlasLoader registers no members of its own in either list, so its entries just make the
  // type known by name.
  engine::ComponentTypes::Register<ReplaceMaterial>("Brem.ReplaceMaterial").Base<engine::Component>();
  scripting::Class<ReplaceMaterial>("Brem.ReplaceMaterial")
      .Base<engine::Component>()
      .Field("_HideMat", &ReplaceMaterial::_HideMat);
  engine::ComponentTypes::Register<SpriteAtlasLoader>("Brem.SpriteAtlasLoader").Base<engine::Component>();
  scripting::Class<SpriteAtlasLoader>("Brem.SpriteAtlasLoader").Base<engine::Component>();
}

void RegisterCarousel() {
  engine::ComponentTypes::Register<UIListX>("Brem.UIListX")
      .Base<engine::Component>()
      .ReferenceArray<engine::Transform>("mItemList",
                                         [](UIListX& self, std::vector<engine::Transform*> items) {
                                           // Clearing first makes a second assignment replace the
                                           // list: setting three items twice leaves three, not
                                           // six.
                                           self.mItemList.clear();
                                           for (engine::Transform* item : items) {
                                             // Each pointer gets an entry, a null one too, so
                                             // positions in mItemList match those in the incoming
                                             // array.
                                             self.mItemList.push_back(engine::MakeHandle(item));
                                           }
                                         })
      .Property<bool>("mHorizontal", [](UIListX& self, bool value) { self.mHorizontal = value; })
      .Property<float>("mItemIntervalSize", [](UIListX& self, float value) { self.mItemIntervalSize = value; })
      .Property<engine::Vector2>("mPressPos", [](UIListX& self, engine::Vector2 value) { self.mPressPos = value; })
      .Property<bool>("mBanDrag", [](UIListX& self, bool value) { self.mBanDrag = value; })
      .Property<int>("mBeginUIIndex", [](UIListX& self, int value) { self.mBeginUIIndex = value; })
      .Property<int>("mEndUIIndex", [](UIListX& self, int value) { self.mEndUIIndex = value; })
      .Property<int>("mDataCount", [](UIListX& self, int value) { self.mDataCount = value; })
      .Property<int>("mCurBeginIndex", [](UIListX& self, int value) { self.mCurBeginIndex = value; });
  // Adds what the component entry lacks, such as the callbacks, the position and scale lists and
  // the tweener. Defaults supplies trailing arguments: Init may be called without its last two,
  // which become 1 and -1, and SetItemCount without its last, which becomes 0. The drag handlers
  // are ordinary methods here, so a script can call them itself.
  scripting::Class<UIListX>("Brem.UIListX")
      .Base<engine::Component>()
      .Field("DragBeginDelegate", &UIListX::DragBeginDelegate)
      .Field("DragEndDelegate", &UIListX::DragEndDelegate)
      .Field("DragingDelegate", &UIListX::DragingDelegate)
      .Field("_SetItemFunc", &UIListX::_SetItemFunc)
      .Field("_BeginSetItem", &UIListX::_BeginSetItem)
      .Field("_EndSetItem", &UIListX::_EndSetItem)
      .Field("mItemList", &UIListX::mItemList)
      .Field("mHorizontal", &UIListX::mHorizontal)
      .Field("mItemPosLst", &UIListX::mItemPosLst)
      .Field("mItemScaleLst", &UIListX::mItemScaleLst)
      .Field("mItemIntervalSize", &UIListX::mItemIntervalSize)
      .Field("mPressPos", &UIListX::mPressPos)
      .Field("mBanDrag", &UIListX::mBanDrag)
      .Field("mBeginUIIndex", &UIListX::mBeginUIIndex)
      .Field("mEndUIIndex", &UIListX::mEndUIIndex)
      .Field("mDataCount", &UIListX::mDataCount)
      .Field("mCurBeginIndex", &UIListX::mCurBeginIndex)
      .Field("mMoveToTweener", &UIListX::mMoveToTweener)
      // The layout capture, which also runs before the first frame.
      .Method("Start", &UIListX::Start)
      .Method("SetCamera", &UIListX::SetCamera)
      .Method("Clear", &UIListX::Clear)
      .Method("OnBeginDrag", &UIListX::OnBeginDrag)
      .Method("OnDrag", &UIListX::OnDrag)
      .Method("OnEndDrag", &UIListX::OnEndDrag)
      .Method("Init", &UIListX::Init, scripting::Defaults(1, -1))
      .Method("SetItemCount", &UIListX::SetItemCount, scripting::Defaults(0))
      .Method("ToIndex", &UIListX::ToIndex)
      .Method("MoveTo", &UIListX::MoveTo)
      .Method("GetDataIndex", &UIListX::GetDataIndex)
      .Method("UpdateItemList", &UIListX::UpdateItemList);
  engine::ComponentTypes::Register<EditorListView>("Brem.EditorListView")
      .Base<engine::Component>()
      .Reference<engine::GridView>("gridView", SetReference(&EditorListView::gridView), engine::kNullable)
      .Reference<engine::ListView>("listView", SetReference(&EditorListView::listView), engine::kNullable)
      .Property<std::string>("itemName", [](EditorListView& self, std::string name) { self.itemName = std::move(name); })
      .Property<int>("initCount", [](EditorListView& self, int count) { self.initCount = count; });
  scripting::Class<EditorListView>("Brem.EditorListView")
      .Base<engine::Component>()
      .Field("gridView", &EditorListView::gridView)
      .Field("listView", &EditorListView::listView)
      .Field("itemName", &EditorListView::itemName)
      .Field("initCount", &EditorListView::initCount);
}

void RegisterLightning() {
  using L = LightningChain;
  // The class's own setters are passed here, so their rules hold for these values too:
  // LineVertexCount throws over the line's limit and otherwise marks the mesh for rebuilding,
  // while the others mark the lighting dirty. The two positions are written directly and need no
  // mark, because the lighting flag starts true and is never cleared, so RefreshData reads them on
  // each call.
  engine::ComponentTypes::Register<L>("Brem.LightningChain")
      .Base<engine::Component>()
      .Property<int>("LineVertexCount", &L::SetLineVertexCount)
      .Property<float>("throttle", &L::Setthrottle)
      .Property<float>("pulseInterval", &L::SetpulseInterval)
      .Property<float>("boltLength", &L::SetboltLength)
      .Property<float>("lengthRandomness", &L::SetlengthRandomness)
      .Property<float>("noiseAmplitude", &L::SetnoiseAmplitude)
      .Property<float>("noiseFrequency", &L::SetnoiseFrequency)
      .Property<float>("noiseMotion", &L::SetnoiseMotion)
      .Property<int>("RandomSeed", &L::SetRandomSeed)
      .Property<engine::Vector3>("_emitterPosition", [](L& self, engine::Vector3 v) { self._emitterPosition = v; })
      .Property<engine::Vector3>("_receiverPosition", [](L& self, engine::Vector3 v) { self._receiverPosition = v; });
  // The settings are private, hence the getter and setter pairs. LineVertexCount reads back what
  // was stored: 1 stays 1, though 2 points are drawn. A script that has just moved an end can call
  // RefreshData to read current values before the next Update. With the object at (10, 0, 0),
  // unrotated and unscaled, an _emitterPosition of (1, 0, 0) gives a _Point0 of (11, 0, 0).
  scripting::Class<L>("Brem.LightningChain")
      .Base<engine::Component>()
      .Property("LineVertexCount", &L::LineVertexCount, &L::SetLineVertexCount)
      .Property("throttle", &L::throttle, &L::Setthrottle)
      .Property("pulseInterval", &L::pulseInterval, &L::SetpulseInterval)
      .Property("boltLength", &L::boltLength, &L::SetboltLength)
      .Property("lengthRandomness", &L::lengthRandomness, &L::SetlengthRandomness)
      .Property("noiseAmplitude", &L::noiseAmplitude, &L::SetnoiseAmplitude)
      .Property("noiseFrequency", &L::noiseFrequency, &L::SetnoiseFrequency)
      .Property("noiseMotion", &L::noiseMotion, &L::SetnoiseMotion)
      .Property("RandomSeed", &L::RandomSeed, &L::SetRandomSeed)
      .Field("_emitterPosition", &L::_emitterPosition)
      .Field("_receiverPosition", &L::_receiverPosition)
      // Derived each frame by RefreshData, so scripts only read them.
      .ReadOnlyField("_Point0", &L::_Point0)
      .ReadOnlyField("_Point1", &L::_Point1)
      .ReadOnlyField("_Distance", &L::_Distance)
      .ReadOnlyField("_Axis0", &L::_Axis0)
      .ReadOnlyField("_Axis1", &L::_Axis1)
      .ReadOnlyField("_Axis2", &L::_Axis2)
      .ReadOnlyField("_Interval", &L::_Interval)
      .ReadOnlyField("_Length", &L::_Length)
      .ReadOnlyField("_NoiseAmplitude", &L::_NoiseAmplitude)
      .ReadOnlyField("_NoiseFrequency", &L::_NoiseFrequency)
      .ReadOnlyField("_NoiseMotion", &L::_NoiseMotion)
      .ReadOnlyField("_Seed", &L::_Seed)
      .Method("RefreshData", &L::RefreshData);
}


// --- The joystick, the input relays and the buttons.

void RegisterJoystick() {
  using J = Joystick;
  using Direction = J::Direction;
  // dynamic is stored directly here, without ConfigJoystick, so this entry switches no raycast
  // target. activatedAxis accepts the two names listed; left unset it keeps -1, which matches
  // neither. backGround and handle are nullable, and the joystick checks each before use: with
  // either one missing, Update reports nothing.
  engine::ComponentTypes::Register<J>("Brem.Joystick")
      .Base<engine::Component>()
      .Enumeration<Direction>("activatedAxis",
                              {{"Horizontal", Direction::Horizontal}, {"Vertical", Direction::Vertical}},
                              [](J& self, Direction axis) { self.activatedAxis = axis; })
      .Reference<engine::Transform>("backGround", SetReference(&J::backGround), engine::kNullable)
      .Property<bool>("dynamic", [](J& self, bool value) { self.dynamic = value; })
      .Reference<engine::Transform>("handle", SetReference(&J::handle), engine::kNullable)
      .Property<float>("maxRadius", [](J& self, float value) { self.maxRadius = value; })
      .Property<bool>("ShowUi", [](J& self, bool value) { self.ShowUi = value; });
  // Scripts switch modes through DynamicJoystick, whose setter also moves the raycast targets and
  // returns at once if the value is unchanged. IsDraging has no setter, and the background, knob
  // and finger id are not exposed, so a script cannot start or end a drag by assignment.
  scripting::Class<J>("Brem.Joystick")
      .Base<engine::Component>()
      .Field("activatedAxis", &J::activatedAxis)
      .Field("maxRadius", &J::maxRadius)
      .Field("ShowUi", &J::ShowUi)
      .Field("OnPointerDown", &J::OnPointerDown)
      .Field("OnPointerUp", &J::OnPointerUp)
      .Field("OnValueChanged", &J::OnValueChanged)
      .Field("OnPointerClick", &J::OnPointerClick)
      .Property("IsDraging", &J::IsDraging)
      .Property("DynamicJoystick", &J::DynamicJoystick, &J::SetDynamicJoystick)
      .Method("Clear", &J::Clear);
  // These names repeat the pairs given to Enumeration above; a direction added later has to go
  // into both lists, as neither is built from the other.
  scripting::Enum<Direction>("Brem.Joystick.Direction")
      .Value("Horizontal", Direction::Horizontal)
      .Value("Vertical", Direction::Vertical);
}

void RegisterInputRelays() {
  // The types in this group are registered without the Brem prefix, and the bare name is the
  // lookup key. For PointerEvent, DragEvent and PhysicListen2D the component entries hold the base
  // alone, so their callbacks are attached through the script fields.
  engine::ComponentTypes::Register<PointerEvent>("PointerEvent").Base<engine::Component>();
  scripting::Class<PointerEvent>("PointerEvent")
      .Base<engine::Component>()
      .Field("PointEnterDelegate", &PointerEvent::PointEnterDelegate)
      .Field("PointerExitDelegate", &PointerEvent::PointerExitDelegate)
      .Field("ClickedDelegate", &PointerEvent::ClickedDelegate)
      .Field("PointDownDelegate", &PointerEvent::PointDownDelegate)
      .Field("PointUpDelegate", &PointerEvent::PointUpDelegate)
      .Property("IsPressd", &PointerEvent::IsPressd, &PointerEvent::SetIsPressd)
      .Method("Clear", &PointerEvent::Clear);
  engine::ComponentTypes::Register<DragEvent>("DragEvent").Base<engine::Component>();
  scripting::Class<DragEvent>("DragEvent")
      .Base<engine::Component>()
      .Field("DragBeginDelegate", &DragEvent::DragBeginDelegate)
      .Field("DragEndDelegate", &DragEvent::DragEndDelegate)
      .Field("DragingDelegate", &DragEvent::DragingDelegate)
      .Method("Clear", &DragEvent::Clear);
  // A value, not a component, so it has no ComponentTypes entry. The colliders are read-only
  // fields and the other two members have getters alone, so a script can inspect a collision but
  // not alter it.
  scripting::Class<PhysicCollision2D>("PhysicCollision2D", scripting::kValueType)
      .ReadOnlyField("collider", &PhysicCollision2D::collider)
      .ReadOnlyField("otherCollider", &PhysicCollision2D::otherCollider)
      .Property("gameObject", &PhysicCollision2D::GameObject)
      .Property("transform", &PhysicCollision2D::Transform);
  engine::ComponentTypes::Register<PhysicListen2D>("PhysicListen2D").Base<engine::Component>();
  scripting::Class<PhysicListen2D>("PhysicListen2D")
      .Base<engine::Component>()
      .Field("CB_OnCollisionEnter", &PhysicListen2D::CB_OnCollisionEnter)
      .Field("CB_OnCollisionExit", &PhysicListen2D::CB_OnCollisionExit)
      .Field("CB_OnTriggerEnter", &PhysicListen2D::CB_OnTriggerEnter)
      .Field("CB_OnTriggerExit", &PhysicListen2D::CB_OnTriggerExit)
      .Field("CB_OnTriggerStay", &PhysicListen2D::CB_OnTriggerStay)
      .Method("ClearCallback", &PhysicListen2D::ClearCallback);
  engine::ComponentTypes::Register<TextLinkClick>("TextLinkClick")
      .Base<engine::Component>()
      .Reference<engine::Text>("text", SetReference(&TextLinkClick::text), engine::kNullable);
  scripting::Class<TextLinkClick>("TextLinkClick")
      .Base<engine::Component>()
      .Field("OnClickLink", &TextLinkClick::OnClickLink)
      .Field("text", &TextLinkClick::text);
}

void RegisterButtons() {
  using S = ScaleButton;
  engine::ComponentTypes::Register<S>("Brem.ScaleButton")
      .Base<engine::Button>()
      .Property<float>("ScaleSize", [](S& self, float value) { self.ScaleSize = value; })
      .Property<float>("ScaleSmallTime", [](S& self, float value) { self.ScaleSmallTime = value; })
      .Property<float>("ScaleRevertTime", [](S& self, float value) { self.ScaleRevertTime = value; });
  scripting::Class<ScaleButton>("Brem.ScaleButton")
      .Base<engine::Button>()
      .Field("ScaleSize", &ScaleButton::ScaleSize)
      .Field("ScaleSmallTime", &ScaleButton::ScaleSmallTime)
      .Field("ScaleRevertTime", &ScaleButton::ScaleRevertTime);
  // UpdateTransition is registered on the component side as well, the only method among this
  // file's component entries, so it can be found by name there without going through scripting.
  engine::ComponentTypes::Register<StylizedButton>("Brem.StylizedButton")
      .Base<engine::Button>()
      .Method("UpdateTransition", &StylizedButton::UpdateTransition);
  scripting::Class<StylizedButton>("Brem.StylizedButton")
      .Base<engine::Button>()
      .Method("UpdateTransition", &StylizedButton::UpdateTransition);
  using C = CommonButton;
  engine::ComponentTypes::Register<C>("Brem.CommonButton")
      .Base<engine::Component>()
      .Event("mOnHover", [](C& self, std::function<void()> f) {
        // The incoming function is wrapped as a listener and added, so setting the event twice
        // attaches two listeners. mOnHover is dereferenced here, so it must already exist when
        // events are attached.
        self.mOnHover->AddListener(engine::UIEvent<>::Listener::Make(std::move(f)));
      })
      .Event("mOnClick", [](C& self, std::function<void()> f) {
        self.mOnClick->AddListener(engine::UIEvent<>::Listener::Make(std::move(f)));
      })
      .Reference<engine::CanvasGroup>("mCanvasGroup", SetReference(&C::mCanvasGroup), engine::kNullable);
  // The events are read-only fields: a script can use the event object but not swap it for
  // another, which would lose the listeners added through the component entry.
  scripting::Class<C>("Brem.CommonButton")
      .Base<engine::Component>()
      .Constant("FadeTime", C::FadeTime)
      .Constant("OnHoverAlpha", C::OnHoverAlpha)
      .Constant("OnClickAlpha", C::OnClickAlpha)
      .ReadOnlyField("mOnHover", &C::mOnHover)
      .ReadOnlyField("mOnClick", &C::mOnClick)
      .Field("mCanvasGroup", &C::mCanvasGroup);
  using G = UIGraySwitch;
  // The name in mGray and the shared material are stored as given, and SetGray is not called, so
  // assigning them switches nothing by itself.
  engine::ComponentTypes::Register<G>("Brem.UIGraySwitch")
      .Base<engine::Component>()
      .Reference<engine::Image>("mImage", SetReference(&G::mImage), engine::kNullable)
      .Property<std::string>("mGray", [](G& self, std::string name) { self.mGray = std::move(name); })
      .Asset<engine::Material>("mMaterial", "Material",
                               [](G& self, std::shared_ptr<engine::Material> material) {
                                 self.mMaterial = std::move(material);
                               },
                               engine::kNullable);
  scripting::Class<G>("Brem.UIGraySwitch")
      .Base<engine::Component>()
      .Field("mImage", &G::mImage)
      .Field("mGray", &G::mGray)
      .Field("mMaterial", &G::mMaterial)
      .Method("SetGray", &G::SetGray);
}

}  // namespace

void RegisterWidgetsExports() {
  // The nine groups are handed to RegisterOnce as a single unit, and the lambda captures nothing,
  // so it depends on no caller state. A new Register function has to be called here as well, or
  // its names are never published.
  scripting::RegisterOnce([] {
    RegisterAnimationWaits();
    RegisterGuideMask();
    RegisterOutline();
    RegisterBlurAndMarkers();
    RegisterCarousel();
    RegisterLightning();
    RegisterJoystick();
    RegisterInputRelays();
    RegisterButtons();
  });
}

}  // namespace Brem
