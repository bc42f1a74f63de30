-- Configuration backups, proposals and practice-system presets.

-- One row per backup of one configuration type of one device. The application only inserts and
-- reads them; nothing changes a backup once stored.
create table public.automation_config_backups (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  config_json jsonb not null,
  -- The backup time in the device's local time, as the device wrote it.
  last_modified timestamp without time zone not null,
  device_id text,
  device_name text,
  config_hash text not null,
  config_type text not null
    check (config_type in ('native', 'file_transfer', 'api_integration', 'cdp')),
  created_at timestamptz not null default now()
);

-- The newest backup of one device and type (the unchanged check), and a type's list.
create index automation_config_backups_device_newest
  on public.automation_config_backups (user_id, config_type, device_id, created_at desc);

-- The project grants every table to every role by default; these get only what they need.
revoke all on public.automation_config_backups from anon, authenticated;
grant select, insert on public.automation_config_backups to authenticated;

-- The pattern of 001_users.sql for rows that are only inserted and read: own rows only, an
-- insert cannot name another owner, aal2 for everything.
alter table public.automation_config_backups enable row level security;

create policy automation_config_backups_select_own on public.automation_config_backups
  for select to authenticated
  using (user_id = auth.uid());

create policy automation_config_backups_insert_own on public.automation_config_backups
  for insert to authenticated
  with check (user_id = auth.uid());

create policy automation_config_backups_require_aal2 on public.automation_config_backups
  as restrictive
  for all to authenticated
  using ((auth.jwt() ->> 'aal') = 'aal2')
  with check ((auth.jwt() ->> 'aal') = 'aal2');

-- Configurations prepared outside the application (by the maker's support, with the service
-- role) for a user, or for one device of the user when device_id is set. The user reads them;
-- only resolve_config_proposal changes them.
create table public.automation_config_proposals (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  device_id text,
  config_type text not null,
  config_json jsonb not null,
  note text not null default '',
  automation_mode text,
  status text not null default 'pending'
    check (status in ('pending', 'applied', 'dismissed')),
  resolved_at timestamptz,
  resolved_device_id text,
  created_at timestamptz not null default now()
);

create index automation_config_proposals_pending
  on public.automation_config_proposals (user_id, status, created_at);

revoke all on public.automation_config_proposals from anon, authenticated;
grant select on public.automation_config_proposals to authenticated;

alter table public.automation_config_proposals enable row level security;

create policy automation_config_proposals_select_own on public.automation_config_proposals
  for select to authenticated
  using (user_id = auth.uid());

create policy automation_config_proposals_require_aal2 on public.automation_config_proposals
  as restrictive
  for all to authenticated
  using ((auth.jwt() ->> 'aal') = 'aal2')
  with check ((auth.jwt() ->> 'aal') = 'aal2');

-- Marks one of the caller's own pending proposals applied or dismissed, recording the device
-- that did it. A proposal of another user, of another device, already resolved or unknown is
-- not found (P0002); a status other than the two is refused (22023). Runs as its owner because
-- the user has no update right on the table; it checks identity and assurance level itself.
create function public.resolve_config_proposal(p_id uuid, p_status text, p_device_id text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
begin
  if auth.uid() is null or coalesce(auth.jwt() ->> 'aal', '') <> 'aal2' then
    raise exception 'Not allowed to resolve configuration proposals' using errcode = '42501';
  end if;
  if p_status is null or p_status not in ('applied', 'dismissed') then
    raise exception 'Invalid proposal status' using errcode = '22023';
  end if;
  update public.automation_config_proposals
     set status = p_status,
         resolved_at = now(),
         resolved_device_id = p_device_id
   where id = p_id
     and user_id = auth.uid()
     and status = 'pending'
     and (device_id is null or device_id = p_device_id);
  if not found then
    raise exception 'Pending proposal not found' using errcode = 'P0002';
  end if;
end;
$$;

revoke all on function public.resolve_config_proposal(uuid, text, text) from public, anon;
grant execute on function public.resolve_config_proposal(uuid, text, text) to authenticated;

-- Ready-made configurations per practice-management system: readable by every signed-in user,
-- written only by the maker (service role), never by a user.
create table public.pvs_automation_presets (
  id bigint generated always as identity primary key,
  pvs text not null,
  display_name text,
  description text,
  config_type text not null,
  automation_mode text,
  config_json jsonb not null,
  is_active boolean not null default true,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

revoke all on public.pvs_automation_presets from anon, authenticated;
grant select on public.pvs_automation_presets to authenticated;

alter table public.pvs_automation_presets enable row level security;

create policy pvs_automation_presets_select_signed_in on public.pvs_automation_presets
  for select to authenticated
  using (true);
