-- The welcome form's behaviour: it fades in when it opens, then clicks and
-- closes with its fade-out.
UIClass = UIClass or {}

local Welcome = {}
Welcome.__index = Welcome
local closed = false

function Welcome.New(controller)
  return setmetatable({}, Welcome)
end

function Welcome:CPreOpen(greeting)
  print(string.format("[demo] welcome form opens (%s)", tostring(greeting)))
  closed = false
  self.Controller:FadeIn(true)
end

function Welcome:OnOpenFadeDone()
  print("[demo] welcome form faded in; it clicks and closes with a fade")
  self.Controller:PlayUISound("click.wav", 10)
  self.Controller:Close()
end

function Welcome:CClose(isShutdown)
  print(string.format("[demo] welcome form closed (shutdown: %s)", tostring(isShutdown)))
  closed = true
end

UIClass.Welcome = Welcome

return {
  closed = function() return closed end,
}
