local M = {}
function M.hello() print('hello') end
return M
