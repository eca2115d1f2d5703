-- The welcome form's behaviour: it fades in when it opens. Its Close button
-- clicks and closes it with its fade-out; its Quit button asks the demo to
-- quit. Headless nobody clicks, so once faded in it closes by itself.
UIClass = UIClass or {}

local Welcome = {}
Welcome.__index = Welcome
local closed = false
local quitAsked = false

-- The form clicks and fades out.
local function CloseWithClick(self)
  self.Controller:PlayUISound("click.wav", 10)
  self.Controller:Close()
end

function Welcome.New(controller)
  return setmetatable({}, Welcome)
end

function Welcome:CInit()
  local function Bind(path, method)
    self.Controller:GetComponent(Engine.Button, path).onClick:AddListener(function() method(self) end)
  end
  Bind("Close", Welcome.OnCloseClick)
  Bind("Quit", Welcome.OnQuitClick)
end

function Welcome:CPreOpen(greeting)
  print(string.format("[demo] welcome form opens (%s)", tostring(greeting)))
  closed = false
  self.Controller:FadeIn(true)
end

function Welcome:OnOpenFadeDone()
  if Engine.Application.isBatchMode then
    print("[demo] welcome form faded in; it clicks and closes with a fade")
    CloseWithClick(self)
  else
    print("[demo] welcome form faded in; click Close to close it, Quit or the window's close box to quit")
  end
end

function Welcome:OnCloseClick()
  print("[demo] Close clicked; the form closes with a fade")
  CloseWithClick(self)
end

function Welcome:OnQuitClick()
  print("[demo] Quit clicked")
  self.Controller:PlayUISound("click.wav", 10)
  quitAsked = true
end

function Welcome:CClose(isShutdown)
  print(string.format("[demo] welcome form closed (shutdown: %s)", tostring(isShutdown)))
  closed = true
end

UIClass.Welcome = Welcome

return {
  closed = function() return closed end,
  quitAsked = function() return quitAsked end,
}
