-- A bot for fleets: connects to a game server over TCP, sends a message every
-- BREM_BOT_INTERVAL seconds (default 1) and quits once BREM_BOT_MESSAGES
-- answers (default 5) have come back. BREM_BOT_HOST and BREM_BOT_PORT name the
-- server (default 127.0.0.1:47231). BREM_BOT_FAIL_INSTANCE makes that
-- instance fail at start, to see how a fleet reports a failing client.
local Game = Brem.Game
local Fleet = Brem.Fleet

local host = os.getenv("BREM_BOT_HOST") or "127.0.0.1"
local port = tonumber(os.getenv("BREM_BOT_PORT") or "47231")
local interval = tonumber(os.getenv("BREM_BOT_INTERVAL") or "1")
local wanted = tonumber(os.getenv("BREM_BOT_MESSAGES") or "5")

local helper
local connected = false
local sent = 0
local answered = 0
local waited = 0

local function say(text)
  print(string.format("[bot %s] %s", tostring(Fleet.Instance), text))
end

function ClientInit()
  local failing = tonumber(os.getenv("BREM_BOT_FAIL_INSTANCE") or "")
  if failing ~= nil and failing == Fleet.Instance then
    error("bot " .. tostring(Fleet.Instance) .. " was told to fail")
  end
  helper = Brem.NetworkChannelHelper()
  helper.OnNetConnected = function(e)
    connected = true
    say(string.format("connected to %s:%d as one of %s in fleet %s, device %s", host, port, tostring(Fleet.Count),
      tostring(Fleet.Id), Engine.SystemInfo.deviceUniqueIdentifier))
  end
  helper.OnReceiveMessage = function(cliSyncId, svrSyncId, protoId, data)
    answered = answered + 1
    if answered == 1 then
      say("first answer")
    end
    if answered >= wanted then
      say(string.format("%d answers; quitting", answered))
      Game.Quit()
    end
  end
  helper.OnNetError = function(e)
    error(string.format("network error %d: %s", e.ErrorCode, e.ErrorMessage))
  end
  local channel = Game.Network:CreateNetworkChannel("bot", Framework.ServiceType.Tcp, helper)
  channel:Connect(host, port)
end

function ClientUpdate(owner, elapsed, realElapsed)
  if not connected then
    return
  end
  waited = waited + realElapsed
  if sent == 0 or waited >= interval then
    waited = 0
    sent = sent + 1
    helper:SendMessage(sent % 65535 + 1, 0, 1, "bot message " .. sent)
  end
end
