-- Plays an interface sound and loads a sprite and a sprite from an atlas; the
-- outcomes arrive as events in later frames.
local media = {}

local SoundExtension = Brem.SoundExtension
local UIExtension = Brem.UIExtension
local LuaCallStatic = Brem.LuaCallStatic

function media.start(say)
  LuaCallStatic.AddEvent(Framework.PlaySoundSuccessEventArgs.EventId, function(sender, e)
    say(string.format("sound %d plays in %s", e.SerialId, e.SoundGroupName))
  end)
  LuaCallStatic.AddEvent(Framework.PlaySoundFailureEventArgs.EventId, function(sender, e)
    say(string.format("sound %d failed: %s", e.SerialId, e.ErrorMessage))
  end)
  LuaCallStatic.AddEvent(Brem.LoadSpriteSuccessEventArgs.EventId, function(sender, e)
    local rect = e.Sprite.rect
    say(string.format("sprite %s for %s loaded (%s, %dx%d)", e.SpriteName, tostring(sender),
                      e.AtlasName or "no atlas", rect.width, rect.height))
  end)
  LuaCallStatic.AddEvent(Brem.LoadSpriteFailureEventArgs.EventId, function(sender, e)
    say(string.format("sprite %s for %s failed: %s", e.SpriteName, tostring(sender), e.Message))
  end)

  local id = SoundExtension.PlayUISfx("click.wav", 10, 1, nil)
  say(string.format("asked for the interface sound click.wav (serial id %d)", id))
  UIExtension.LoadSprite("icon.png", "the title image", 0)
  UIExtension.LoadSpriteFromAtlas("Icons/star.png", "the star image", 0)
end

return media
