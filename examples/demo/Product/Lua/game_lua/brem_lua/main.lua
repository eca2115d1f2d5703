-- The demo's main script: loads over a few frames, starts two timers, posts an
-- event to itself, talks to the echo server the project file names (bremecho,
-- started by scripts/demo), opens a form that fades in and out, plays a sound
-- and loads sprites, counts frames and asks the host to quit: headless once
-- the form has closed itself, in a window (bremhost --window) when the
-- form's Quit button is clicked or the window is closed. Meanwhile a script
-- entity shows and an effect plays on it.
local Game = Brem.Game
local LuaCallStatic = Brem.LuaCallStatic
local LuaSendEventArgs = Brem.LuaSendEventArgs

local greeting = require("game_lua/brem_lua/greeting")
local echo = require("game_lua/brem_lua/echo")
local welcome = require("game_lua/UI/Welcome/Welcome")
local media = require("game_lua/brem_lua/media")
local world = require("game_lua/brem_lua/world")

local loadSteps = 0
local frames = 0
local events = 0
local quitting = false

local function say(text)
  print(string.format("[demo] %s", text))
end

function ClientLoad(luaComponent)
  loadSteps = loadSteps + 1
  say(string.format("ClientLoad step %d of 3", loadSteps))
  -- The host's loading screen (gameData.loadingForm); bremhost mirrors it.
  local loading = Game.GameData:OpenLoadingUI()
  loading:SetVersion("demo 1.0.0")
  loading:SetProgress(loadSteps / 3, string.format("Loading step %d of 3", loadSteps), loadSteps < 3)
  return loadSteps >= 3
end

function ClientInit()
  Game.GameData:CloseLoadingUI()
  -- A cover fading from black to clear over half a second.
  Game.GameData:GetUIFadeForm():SetCurColor(0, 0, 0, 1)
  Game.GameData:FadeOut(0.5, Engine.Color(0, 0, 0, 0))
  say(greeting.text())
  LuaCallStatic.AddEvent(LuaSendEventArgs.EventId, function(sender, args)
    events = events + 1
    say(string.format("event %d arrived: type %d, payload %s", events, args.EventType, tostring(args.UserData)))
  end)
  LuaCallStatic.FireEvent(7, nil, "hello from ClientInit")
  say("posted event type 7; it arrives at the next event pool update")
  echo.start(say)
  Brem.UIExtension.Open("Assets/BundleResources/UI/Welcome.prefab", "Default", "hello")
  media.start(say)
  world.start(say)

  local ticks = 0
  Game.Timer:Add(100, 0, function(sn)
    ticks = ticks + 1
    say(string.format("scaled timer %d ran (%d)", sn, ticks))
    if ticks < 3 then
      return 100
    end
    return 0
  end)
  Game.Timer:AddUnscaled(250, 0, function(sn)
    say(string.format("unscaled timer %d ran once", sn))
    return 0
  end)
end

function ClientEnter(procedure, owner)
  say("entered the main loop")
end

local function timeToQuit()
  if Engine.Application.isBatchMode then
    return frames >= 30 and welcome.closed()
  end
  return welcome.quitAsked()
end

function ClientUpdate(owner, elapsed, realElapsed)
  frames = frames + 1
  if not quitting and timeToQuit() then
    quitting = true
    say(string.format("%d frames in the main loop, %d event(s) seen; asking to quit", frames, events))
    Game.Quit()
  end
end

function ClientLeave(owner, isShutdown)
  say(string.format("leaving the main loop (shutdown: %s)", tostring(isShutdown)))
end

function ClientDestroy()
  say("main loop destroyed")
end

function OnApplicationPause(paused)
  say(paused and "paused (the process is suspended)" or "resumed")
end

function OnApplicationFocus(hasFocus)
  say(hasFocus and "focus gained" or "focus lost")
end

function OnApplicationQuit()
  say("application quits")
end
