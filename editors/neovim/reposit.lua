-- SPDX-License-Identifier: Apache-2.0
-- Definition files in Neovim 0.7 or later, without plug-ins: the file type, comments, and
-- reposit lsp for every definition file. Load it from init.lua: dofile("/path/to/reposit.lua").
-- vim.g.reposit_program names the tool when it is not "reposit" on the PATH.
-- After the built-in detection, which takes .def for a module-definition file.
vim.api.nvim_create_autocmd({ "BufRead", "BufNewFile" }, {
  pattern = "*.def",
  callback = function(args)
    vim.bo[args.buf].filetype = "reposit"
  end,
})

local client_id
vim.api.nvim_create_autocmd("FileType", {
  pattern = "reposit",
  callback = function(args)
    vim.bo[args.buf].commentstring = "% %s"
    if not client_id then
      client_id = vim.lsp.start_client({
        name = "reposit",
        cmd = { vim.g.reposit_program or "reposit", "lsp" },
      })
    end
    if client_id then
      vim.lsp.buf_attach_client(args.buf, client_id)
    end
  end,
})
