local greeting = {}

function greeting.text()
  return "ClientInit: the scripts are loaded and running"
end

return greeting
