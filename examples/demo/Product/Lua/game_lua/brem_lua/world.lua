-- Shows a script entity (a crate driven by its own table) and, once it is
-- shown, an effect on it: sparks whose lifetime the host works out from their
-- particle systems (0.45 s), attached to the crate a unit above it. When the
-- sparks end, the crate is hidden. An effect's Parent takes a Brem.CEntity
-- only, so the sparks are attached to this script entity by its id.
local world = {}

local Game = Brem.Game
local EntityExtension = Brem.EntityExtension

function world.start(say)
  local crate = {frames = 0}

  function crate:OnShow(logic)
    say(string.format("crate %d shows (visible yet: %s)", logic.Id, tostring(logic.Visible)))
  end

  function crate:AfterShow()
    say(string.format("crate %d is visible: %s", self._c.Id, tostring(self._c.Visible)))
    local cfg = Brem.Effect.EffConfig()
    cfg.Asset = "Sparks"
    cfg.Name = "CrateSparks"
    cfg.Pos = Engine.Vector3(0, 1, 0)
    local sparks
    cfg.OnCreate = function()
      Game.Entity:AttachEntity(sparks:GetID(), self._c.Id)
      say(string.format("sparks shown on crate %d", Game.Entity:GetParentEntity(sparks:GetID()).Id))
    end
    cfg.OnStop = function()
      say(string.format("sparks done after %d crate frames; hiding the crate", self.frames))
      Game.Entity:HideEntity(self._c.Id)
    end
    sparks = Game.Effect:Create(cfg)
    say(string.format("asked for sparks (entity %d)", sparks:GetID()))
  end

  function crate:OnUpdate()
    self.frames = self.frames + 1
  end

  function crate:OnHide()
    say("crate hidden")
  end

  local id = EntityExtension.ShowEntity("Assets/BundleResources/Prefabs/Crate.prefab", crate)
  say(string.format("asked for the crate (entity %d)", id))
end

return world
