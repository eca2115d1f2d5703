-- Talks to the echo server named by the project file's "demo" section: sends
-- three messages once connected and prints what comes back. Without a server
-- it says so and the demo goes on.
local Game = Brem.Game
local NetworkErrorCode = Framework.NetworkErrorCode

local echo = {}

-- bremhost runs in the project's folder.
local function serverAddress()
  local file = io.open("project.json", "r")
  if not file then
    return nil
  end
  local text = file:read("a")
  file:close()
  local host = text:match('"echoHost"%s*:%s*"([^"]+)"')
  local port = tonumber(text:match('"echoPort"%s*:%s*(%d+)'))
  return host, port
end

function echo.start(say)
  local host, port = serverAddress()
  if not host or not port then
    say("no echo server configured")
    return
  end
  local helper = Brem.NetworkChannelHelper()
  helper.OnNetConnected = function(e)
    say(string.format("connected to the echo server at %s:%d", host, port))
    for i = 1, 3 do
      helper:SendMessage(i, 0, 100 + i, "message " .. i)
    end
  end
  helper.OnReceiveMessage = function(cliSyncId, svrSyncId, protoId, data)
    say(string.format("echo %d (type %d): %s", cliSyncId, protoId, data))
  end
  helper.OnNetError = function(e)
    if e.ErrorCode == NetworkErrorCode.ConnectError then
      say(string.format("no echo server at %s:%d (%s); going on without it", host, port, e.ErrorMessage))
    else
      say(string.format("network error %d: %s", e.ErrorCode, e.ErrorMessage))
    end
  end
  helper.OnNetClose = function(e)
    say("the echo server closed the connection")
  end
  local channel = Game.Network:CreateNetworkChannel("echo", Framework.ServiceType.Tcp, helper)
  channel:Connect(host, port)
end

return echo
